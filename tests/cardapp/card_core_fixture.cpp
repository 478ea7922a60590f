#include "card_core_fixture.h"

#include "reader_api.h"

namespace cardtests {

CardCoreFixture::CardCoreFixture() {
  cardapp::ReaderApi& api = cardapp::g_api;
  api.init = fake_.Get<ReaderInitFn>("Reader_Init");
  api.exit = fake_.Get<ReaderExitFn>("Reader_Exit");
  api.searchCard = fake_.Get<ReaderSearchCardFn>("Reader_SearchCard");
  api.reset = fake_.Get<ReaderResetFn>("Reader_Reset");
  api.proReset = fake_.Get<ReaderProResetFn>("Reader_ProReset");
  api.proHalt = fake_.Get<ReaderProHaltFn>("Reader_ProHalt");
  api.proCpuCommand = fake_.Get<ReaderProCpuCommandFn>("Reader_ProCpuCommand");
  api.cpuReset = fake_.Get<ReaderCpuResetFn>("Reader_CpuReset");
  api.cpuApdu = fake_.Get<ReaderCpuApduFn>("Reader_CpuApdu");
  api.removeCard = fake_.Get<ReaderRemoveCardFn>("Reader_RemoveCard");
  api.setCpuPara = fake_.Get<ReaderSetCpuParaFn>("Reader_SetCpuPara");
  api.getQrInfo = fake_.Get<ReaderGetQrInfoFn>("Reader_GetQrInfo");
  api.config = fake_.Get<ReaderConfigFn>("Reader_Config");
  cardapp::g_readerHandle = kHandle;
  cardapp::g_psamSlot = kPsamSlot;
  cardapp::g_siPsamSlot = kPsamSlot;
}

CardCoreFixture::~CardCoreFixture() {
  cardapp::g_api = {};
  cardapp::g_readerHandle = 0;
}

}  // namespace cardtests
