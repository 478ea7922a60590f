// The named result codes that the card library and the reader driver return,
// one name for each. The message of each is in the card library's catalogue.
#pragma once

#include <cstdint>

#include "card_result_codes.h"

namespace common {

constexpr int32_t kOk = 0;
constexpr int32_t kOpenReaderFailed = -200001;       // 打开读卡器端口错误
constexpr int32_t kCloseReaderFailed = -200002;      // 关闭读卡器端口错误
constexpr int32_t kLoadKeyFailed = -200003;          // 下载密钥错误
constexpr int32_t kCardNotFound = -200006;           // 寻卡错误
constexpr int32_t kSectorAuthenticationFailed = -200007;  // 验证扇区密码错误
constexpr int32_t kReadBlockFailed = -200008;        // 读块数据错误
constexpr int32_t kWriteBlockFailed = -200009;       // 写块数据错误
constexpr int32_t kHaltFailed = -200012;             // 中止卡片错误
// The card library also gives it for an answer to reset too short to give the
// card's diversification factor.
constexpr int32_t kCpuResetFailed = -200013;         // CPU卡复位错误
// A contactless exchange that failed; the card library also gives it for an
// answer it cannot use: a length beyond the response area, no status word.
constexpr int32_t kCardCommunicationFailed = -200014;  // CPU卡通讯错误
constexpr int32_t kInitValueFailed = -200015;        // 初始化块值错误
constexpr int32_t kReadValueFailed = -200016;        // 钱包读值错误
constexpr int32_t kIncrementFailed = -200017;        // 钱包增值错误
constexpr int32_t kDecrementFailed = -200018;        // 钱包减值错误
constexpr int32_t kRestoreFailed = -200019;          // 块值回传错误
constexpr int32_t kTransferFailed = -200020;         // 块值传送错误
constexpr int32_t kContactResetFailed = -200025;     // CPU卡片无应答
constexpr int32_t kContactExchangeFailed = -200026;  // CPU卡不支持该命令
constexpr int32_t kBadCommandParameter = -200028;    // CPU卡命令参数错误
constexpr int32_t kRfResetFailed = -200043;          // 射频模块复位错误
constexpr int32_t kSetCpuParamFailed = -200044;      // 设置CPU卡的参数错误
constexpr int32_t kPadMainKeyFailed = -200058;       // (no message of its own)
constexpr int32_t kPadWorkKeyFailed = -200059;       // 密码键盘下载工作密钥错误
constexpr int32_t kPadInputFailed = -200060;         // 密码键盘输入错误
constexpr int32_t kPadTimeoutFailed = -200061;       // 密码键盘输入超时
constexpr int32_t kIdCardFailed = -200090;           // 读取身份证信息错误
constexpr int32_t kBadParameter = -200099;           // 交易参数错误
constexpr int32_t kLibraryLoadError = -200100;       // 动态库加载错误
constexpr int32_t kQrFailed = -200102;               // 读取二维码信息错误

// A card's final status word SW1 SW2 other than 90 00 comes back as
// -(SW1 * 256 + SW2) minus one of these.
constexpr int32_t kContactlessStatusBase = 200000;
constexpr int32_t kContactStatusBase = 300000;

// Callers see these codes under the public header's names: a value that
// differs from it does not compile.
static_assert(kOpenReaderFailed == CARD_E_OPEN_READER);
static_assert(kCloseReaderFailed == CARD_E_CLOSE_READER);
static_assert(kLoadKeyFailed == CARD_E_LOAD_KEY);
static_assert(kCardNotFound == CARD_E_SEARCH_CARD);
static_assert(kSectorAuthenticationFailed == CARD_E_SECTOR_KEY);
static_assert(kReadBlockFailed == CARD_E_READ_BLOCK);
static_assert(kWriteBlockFailed == CARD_E_WRITE_BLOCK);
static_assert(kHaltFailed == CARD_E_HALT);
static_assert(kCpuResetFailed == CARD_E_CPU_RESET);
static_assert(kCardCommunicationFailed == CARD_E_CPU_EXCHANGE);
static_assert(kInitValueFailed == CARD_E_INIT_VALUE);
static_assert(kReadValueFailed == CARD_E_READ_VALUE);
static_assert(kIncrementFailed == CARD_E_INCREMENT);
static_assert(kDecrementFailed == CARD_E_DECREMENT);
static_assert(kRestoreFailed == CARD_E_RESTORE);
static_assert(kTransferFailed == CARD_E_TRANSFER);
static_assert(kContactResetFailed == CARD_E_CPU_NO_ANSWER);
static_assert(kContactExchangeFailed == CARD_E_CPU_UNSUPPORTED);
static_assert(kBadCommandParameter == CARD_E_CPU_COMMAND_PARAMETER);
static_assert(kRfResetFailed == CARD_E_RF_RESET);
static_assert(kSetCpuParamFailed == CARD_E_CPU_PARAMETER);
static_assert(kPadMainKeyFailed == CARD_E_PAD_MAIN_KEY);
static_assert(kPadWorkKeyFailed == CARD_E_PAD_WORK_KEY);
static_assert(kPadInputFailed == CARD_E_PAD_INPUT);
static_assert(kPadTimeoutFailed == CARD_E_PAD_TIMEOUT);
static_assert(kIdCardFailed == CARD_E_ID_CARD);
static_assert(kBadParameter == CARD_E_BAD_PARAMETER);
static_assert(kLibraryLoadError == CARD_E_LIBRARY_LOAD);
static_assert(kQrFailed == CARD_E_QR);
static_assert(kContactlessStatusBase == CARD_CONTACTLESS_STATUS_BASE);
static_assert(kContactStatusBase == CARD_CONTACT_STATUS_BASE);

}  // namespace common
