#include "status_word_messages.h"

#include <cstdio>

namespace cardapp {
namespace {

constexpr int32_t kNothingInserted = -1;

// A status word matches a row when its first `compared` characters equal the
// pattern, letter case aside. The message is head, then the status word from
// character `insertFrom` on (when given), then tail, then the whole status
// word when `appendStatusWord` is set.
struct StatusWordRow {
  const char* pattern;
  int32_t compared;
  const char* head;
  int32_t insertFrom;
  const char* tail;
  bool appendStatusWord;
};

// In the order they are tried; the first match decides.
constexpr StatusWordRow kRows[] = {
    {"6c", 2, "  《长度错误[Le不正确,", 2, "表示实际长度]》", true},
    {"6200", 4, "  《无信息提供》, Indata", kNothingInserted, "", true},
    {"6283", 4, "  《选择文件无效,文件或密钥校验错误》", kNothingInserted, "", true},
    {"6300", 4, "  《认证错误》", kNothingInserted, "", true},
    {"63c", 3, "  《剩余尝试次数为：", 3, "》", true},
    {"6581", 4, "  《写EEPROM失败》", kNothingInserted, "", true},
    {"6700", 4, "  《数据长度错误》", kNothingInserted, "", true},
    {"6901", 4, "  《无效的状态》", kNothingInserted, "", true},
    {"6981", 4, "  《文件类型不匹配》", kNothingInserted, "", true},
    {"6982", 4, "  《安全状态不满足》", kNothingInserted, "", true},
    {"6983", 4, "  《密钥已经被锁住》", kNothingInserted, "", true},
    {"6984", 4, "  《引用数据无效[未取随机数]》", kNothingInserted, "", true},
    {"6985", 4, "  《使用条件不满足》", kNothingInserted, "", true},
    {"6988", 4, "  《安全报文数据项不正确》", kNothingInserted, "", true},
    {"6A80", 4, "  《数据域参数不正确》", kNothingInserted, "", true},
    {"6A81", 4, "  《功能不支持》", kNothingInserted, "", true},
    {"6A82", 4, "  《没有找到文件》", kNothingInserted, "", true},
    {"6A83", 4, "  《没有找到记录》", kNothingInserted, "", true},
    {"6A84", 4, "  《没有足够的空间》", kNothingInserted, "", true},
    {"6A86", 4, "  《P1,P2参数不正确》", kNothingInserted, "", true},
    {"6A88", 4, "  《未找到引用数据》", kNothingInserted, "", true},
    {"6B00", 4, "  《参数错误[偏移地址超出了EF文件长度]》", kNothingInserted, "", true},
    {"6D00", 4, "  《不正确的INS》", kNothingInserted, "", true},
    {"6E00", 4, "  《不正确的CLA》", kNothingInserted, "", true},
    {"6F00", 4, "  《未定义的错误》", kNothingInserted, "", true},
    {"9302", 4, "  《MAC无效》", kNothingInserted, "", true},
    {"9303", 4, "  《应用永久锁定》", kNothingInserted, "", true},
    {"9401", 4, "  《金额不足》", kNothingInserted, "", true},
    {"9403", 4, "  《密钥索引不支持》", kNothingInserted, "", true},
    {"9406", 4, "  《所需的MAC不可用》", kNothingInserted, "", true},
    {"0001", 4, "  《打开读卡器端口错误》", kNothingInserted, "", false},
    {"0002", 4, "  《关闭读卡器端口错误》", kNothingInserted, "", false},
    {"0003", 4, "  《下载密钥错误》", kNothingInserted, "", false},
    {"0004", 4, "  《寻卡错误》", kNothingInserted, "", false},
    {"0008", 4, "  《复位射频模块错误》", kNothingInserted, "", false},
    {"000A", 4, "  《中止卡片错误》", kNothingInserted, "", false},
    {"000B", 4, "  《pasm CPU卡复位错误》", kNothingInserted, "", false},
    {"000C", 4, "  《CPU卡通讯错误》", kNothingInserted, "", false},
    {"002C", 4, "  《设置CPU卡的参数错误》", kNothingInserted, "", false},
    {"0065", 4, "  《CPU卡复位错误》", kNothingInserted, "", false},
};
static_assert(sizeof kRows / sizeof kRows[0] == 40, "forty status-word rows");

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Matches(const char* statusWord, const StatusWordRow& row) {
  // A shorter text ends at its zero byte, which no pattern character equals,
  // so the comparison never reads past it.
  for (int32_t i = 0; i < row.compared; ++i)
    if (AsciiLower(statusWord[i]) != AsciiLower(row.pattern[i])) return false;
  return true;
}

}  // namespace

int32_t StatusWordMessage(const char* statusWord, char* out) {
  out[0] = '\0';
  for (const StatusWordRow& row : kRows) {
    if (!Matches(statusWord, row)) continue;
    const char* inserted = row.insertFrom == kNothingInserted ? "" : statusWord + row.insertFrom;
    std::snprintf(out, kStatusWordMessageSize, "%s%s%s%s", row.head, inserted, row.tail,
                  row.appendStatusWord ? statusWord : "");
    return 0;
  }
  return 0;
}

const char* StatusWordPattern(int32_t row) {
  constexpr int32_t kCount = static_cast<int32_t>(sizeof kRows / sizeof kRows[0]);
  return row >= 0 && row < kCount ? kRows[row].pattern : nullptr;
}

}  // namespace cardapp
