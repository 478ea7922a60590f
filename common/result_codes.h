// The named result codes that the card library and the reader driver return,
// one name for each. The message of each is in the card library's catalogue.
#pragma once

#include <cstdint>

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

}  // namespace common
