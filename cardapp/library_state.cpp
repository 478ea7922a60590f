#include "holder_fields.h"
#include "psam_factors.h"
#include "reader_api.h"

namespace cardapp {

plat::LibraryHandle g_driverModule = nullptr;
ReaderApi g_api = {};
int32_t g_psamSlot = 0;
int32_t g_siPsamSlot = 0;
int32_t g_readerHandle = 0;
int32_t g_cardSerial[2] = {};
HolderFields g_holderFields = {};
PsamFactors g_psamFactors = {};

}  // namespace cardapp
