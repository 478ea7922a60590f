// The named result codes that the card library itself returns.
#pragma once

#include <cstdint>

namespace cardapp {

constexpr int32_t kOpenReaderFailed = -200001;     // 打开读卡器端口错误
constexpr int32_t kCardNotFound = -200006;         // 寻卡错误
// Also an answer to reset too short to give the card's diversification factor.
constexpr int32_t kCpuResetFailed = -200013;       // CPU卡复位错误
// Also an answer that the library cannot use: a length the driver reports
// beyond the response area, no status word, fewer bytes than a step reads.
constexpr int32_t kCardCommunicationFailed = -200014;  // CPU卡通讯错误
constexpr int32_t kBadCommandParameter = -200028;  // CPU卡命令参数错误
constexpr int32_t kRfResetFailed = -200043;        // 射频模块复位错误
constexpr int32_t kSetCpuParamFailed = -200044;    // 设置CPU卡的参数错误
constexpr int32_t kBadParameter = -200099;         // 交易参数错误
constexpr int32_t kLibraryLoadError = -200100;     // 动态库加载错误

}  // namespace cardapp
