/*
 * Connects the card layer to a scripted fake driver for the length of one test. The constructor
 * fills the function table in the global g_state and sets the handle and slots that tests expect
 * to see in recorded calls; the destructor empties the table again. Because that state is global,
 * two of these fixtures must not be alive at once.
 */
#include "card_core_fixture.h"

#include "library_state.h"

namespace cardtests {

CardCoreFixture::CardCoreFixture() {
  cardapp::ReaderApi& api = cardapp::g_state.api;
  // The type and the name must belong together; nothing in this assignment checks one against the
  // other.
  api.init = fake_.Get<common::ReaderInitFn>("Reader_Init");
  api.exit = fake_.Get<common::ReaderExitFn>("Reader_Exit");
  api.searchCard = fake_.Get<common::ReaderSearchCardFn>("Reader_SearchCard");
  api.reset = fake_.Get<common::ReaderResetFn>("Reader_Reset");
  api.proReset = fake_.Get<common::ReaderProResetFn>("Reader_ProReset");
  api.proHalt = fake_.Get<common::ReaderProHaltFn>("Reader_ProHalt");
  api.proCpuCommand = fake_.Get<common::ReaderProCpuCommandFn>("Reader_ProCpuCommand");
  api.cpuReset = fake_.Get<common::ReaderCpuResetFn>("Reader_CpuReset");
  api.cpuApdu = fake_.Get<common::ReaderCpuApduFn>("Reader_CpuApdu");
  api.removeCard = fake_.Get<common::ReaderRemoveCardFn>("Reader_RemoveCard");
  api.setCpuPara = fake_.Get<common::ReaderSetCpuParaFn>("Reader_SetCpuPara");
  api.getQrInfo = fake_.Get<common::ReaderGetQrInfoFn>("Reader_GetQrInfo");
  api.config = fake_.Get<common::ReaderConfigFn>("Reader_Config");
  cardapp::g_state.readerHandle = kHandle;
  cardapp::g_state.psamSlot = kPsamSlot;
  cardapp::g_state.siPsamSlot = kPsamSlot;
}

CardCoreFixture::~CardCoreFixture() {
  // The slots keep their values, since the next constructor sets them again.
  cardapp::g_state.api = {};
  cardapp::g_state.readerHandle = 0;
}

}  // namespace cardtests
