// Result messages through the card library's export. The expected texts are
// written in UTF-8 and compiled to GBK, as the library's own are; two of them
// are also checked against GBK bytes written out by hand.
#include <climits>
#include <cstring>
#include <map>
#include <string_view>

#include "card_library_fixture.h"

namespace cardtests {
namespace {

// Every test here loads the library afresh with the fake driver configured, then asks for texts
// through the exported GetErrMessage. The ASSERT in SetUp stops a test whose library failed to
// load before it can call an export.
class ResultMessages : public CardLibraryFixture {
 protected:
  void SetUp() override {
    WriteConfig(FakeDriverName());
    ASSERT_EQ(LoadCardLibrary(), LoadOutcome::Loaded);
  }
  // The buffer is filled with 0xEE, so the returned string ends where it should only if the
  // library wrote its own terminator. 200 bytes leave ample room for the longest text, which a
  // later test puts at 83 bytes.
  std::string Message(int32_t code) {
    char buffer[200];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(GetErrMessage(code, buffer), 0);
    return buffer;
  }
  // Appends the tail that ends each expected text: a full-width comma, the label and the signed
  // decimal code. With an empty text it yields the tail alone, which the status-word test uses.
  static std::string Fixed(const std::string& text, int32_t code) {
    return text + "，错误码：" + std::to_string(code);
  }
};

// Serves twice: as the expected texts, and as the list of codes to skip when the gaps are tested.
// The numbering has holes, such as -200032 and -200046 to -200049, and those codes must get the
// fallback text.
const std::map<int32_t, std::string> kNamed = {
    {-200001, "打开读卡器端口错误"},
    {-200002, "关闭读卡器端口错误"},
    {-200003, "下载密钥错误"},
    {-200004, "卡请求错误"},
    {-200005, "选择卡片错误"},
    {-200006, "寻卡错误"},
    {-200007, "验证扇区密码错误"},
    {-200008, "读块数据错误"},
    {-200009, "写块数据错误"},
    {-200010, "复位射频模块错误"},
    {-200011, "防冲突错误"},
    {-200012, "中止卡片错误"},
    {-200013, "CPU卡复位错误"},
    {-200014, "CPU卡通讯错误"},
    {-200015, "初始化块值错误"},
    {-200016, "钱包读值错误"},
    {-200017, "钱包增值错误"},
    {-200018, "钱包减值错误"},
    {-200019, "块值回传错误"},
    {-200020, "块值传送错误"},
    {-200021, "块校验值校验错误"},
    {-200022, "卡片类型不对"},
    {-200023, "CPU卡片尚未插入"},
    {-200024, "CPU卡片尚未取出"},
    {-200025, "CPU卡片无应答"},
    {-200026, "CPU卡不支持该命令"},
    {-200027, "CPU卡命令长度错误"},
    {-200028, "CPU卡命令参数错误"},
    {-200029, "CPU卡访问权限不满足"},
    {-200030, "CPU卡信息校验和出错"},
    {-200031, "城市代码不符"},
    {-200033, "卡号不符"},
    {-200034, "卡验证码错误"},
    {-200035, "卡未启用"},
    {-200036, "卡已停用"},
    {-200037, "该卡为黑名单卡"},
    {-200038, "该卡已过有效期"},
    {-200039, "钱包扣款余额不足"},
    {-200040, "卡内金额加上充值额大于限额"},
    {-200041, "卡状态异常，无法恢复"},
    {-200042, "设置CPU通讯参数错误"},
    {-200043, "射频模块复位错误"},
    {-200044, "设置CPU卡的参数错误"},
    {-200045, "设置读卡器卡片类型错误"},
    {-200050, "修改信息MAC错误"},
    {-200051, "卡认证安全码认证错误"},
    {-200052, "验证MAC1错误"},
    {-200053, "验证MAC2错误"},
    {-200054, "交易周期内月票可用余额大于卡余额"},
    {-200059, "密码键盘下载工作密钥错误"},
    {-200060, "密码键盘输入错误"},
    {-200061, "密码键盘输入超时"},
    {-200062, "密码键盘输入取消"},
    {-200063, "小额支付公共钱包个人密码认证失败，只允许一次出错机会"},
    {-200064, "小额支付公共钱包个人密码认证失败，只允许两次出错机会"},
    {-200065, "小额支付公共钱包个人密码认证失败，只允许三次出错机会"},
    {-200066, "小额支付公共钱包个人密码认证失败，只允许四次出错机会"},
    {-200067, "小额支付公共钱包个人密码认证失败，只允许五次出错机会"},
    {-200068, "小额支付公共钱包个人密码已经锁定"},
    {-200069, "社保个人密码认证失败，只允许一次出错机会"},
    {-200070, "社保个人密码认证失败，只允许两次出错机会"},
    {-200071, "社保个人密码认证失败，只允许三次出错机会"},
    {-200072, "社保个人密码认证失败，只允许四次出错机会"},
    {-200073, "社保个人密码认证失败，只允许五次出错机会"},
    {-200074, "社保个人密码已经锁定"},
    {-200075, "输入个人密码长度错误"},
    {-200088, "住建PSAM卡复位错误"},
    {-200089, "社保PSAM卡复位错误"},
    {-200090, "读取身份证信息错误"},
    {-200091, "不是合法的公园信息"},
    {-200096, "不支持该交易"},
    {-200098, "加密机连接不上"},
    {-200099, "交易参数错误"},
    {-200100, "动态库加载错误"},
    {-200101, "打开交通卡制卡文件错误"},
    {-200102, "读取二维码信息错误"},
    {-200103, "Tavo卡片升级错误"},
    {-200104, "解析http数据错误"},
    {-200106, "解析银行卡号数据错误"},
    {-200107, "不是正确的json串"},
    {-200200, "枚举高拍仪视频设备数量错误"},
    {-200201, "建立视频链接错误"},
    {-200202, "设置摄像头颜色压缩空间错误"},
    {-200203, "设置视频输入的分辨率错误"},
    {-200204, "启用照片预览错误"},
    {-200205, "停止照片预览错误"},
    {-200206, "设置照片自动裁边功能错误"},
    {-200207, "设置拍照的压缩比错误"},
    {-200208, "设置视频的旋转角度错误"},
    {-200209, "设置拍照图片的DPI值错误"},
    {-200210, "设置拍照图片位数错误"},
    {-200211, "执行拍照错误"},
    {-200212, "设置视频的输出预览区错误"},
    {-200213, "初始化高拍仪库环境错误"},
    {-200214, "照片转换成base64错误"},
    {-200215, "照片上传到应用服务器错误"},
};

static_assert(std::string_view("寻卡错误") == "\xD1\xB0\xBF\xA8\xB4\xED\xCE\xF3",
              "this test itself is compiled to GBK");

TEST_F(ResultMessages, TheCharsetIsGbk) {
  EXPECT_EQ(HexText(reinterpret_cast<const uint8_t*>(Message(-200006).data()), Message(-200006).size()),
            "D1B0BFA8B4EDCEF3" "A3AC" "B4EDCEF3C2EB" "A3BA" "2D323030303036");
  EXPECT_EQ(HexText(reinterpret_cast<const uint8_t*>(Message(-325538).data()), Message(-325538).size()),
            "BDD3B4A5CABDBFA8C6ACCDA8D1B6B4EDCEF3A3AC" "2020A1B6" "CAA3D3E0B3A2CAD4B4CECAFDCEAAA3BA" "32" "A1B7"
            "36334332" "A3ACB4EDCEF3C2EBA3BA" "2D333235353338");
}

TEST_F(ResultMessages, EveryNamedCode) {
  for (const auto& [code, text] : kNamed) EXPECT_EQ(Message(code), Fixed(text, code)) << code;
}

TEST_F(ResultMessages, UnnamedCodesAmongTheNamedOnesGetTheFallback) {
  for (int32_t code = -200001; code >= -200215; --code) {
    if (kNamed.count(code) != 0) continue;
    EXPECT_EQ(Message(code), Fixed("其它未知错误", code)) << code;
  }
}

TEST_F(ResultMessages, RangeBoundaries) {
  // The cases sit on both sides of each band edge: -200216 to -209997 blames the encryption
  // machine, -210000 to -299999 the contactless card, -310000 to -399999 the contact card, and the
  // codes between and beyond get the fallback. A card code whose status word has no pattern keeps
  // an empty middle, hence the two commas in a row. INT32_MIN is included because its negation
  // does not fit in 32 bits.
  const std::string kMachine = "加密机返回错误", kOther = "其它未知错误";
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {0, Fixed(kOther, 0)},
      {1, Fixed(kOther, 1)},
      {INT32_MAX, Fixed(kOther, INT32_MAX)},
      {-200000, Fixed(kOther, -200000)},
      {-200032, Fixed(kOther, -200032)},
      {-200058, "其它未知错误，错误码：-200058"},
      {-200215, "照片上传到应用服务器错误，错误码：-200215"},
      {-200216, Fixed(kMachine, -200216)},
      {-209997, Fixed(kMachine, -209997)},
      {-209998, Fixed(kOther, -209998)},
      {-209999, Fixed(kOther, -209999)},
      {-210000, "非接触式卡片通讯错误，，错误码：-210000"},        // 2710: no pattern
      {-265536, "非接触式卡片通讯错误，，错误码：-265536"},        // 0000
      {-299999, "非接触式卡片通讯错误，，错误码：-299999"},        // 869F
      {-300000, Fixed(kOther, -300000)},
      {-309999, Fixed(kOther, -309999)},
      {-310000, "接触式卡片通讯错误，，错误码：-310000"},
      {-399999, "接触式卡片通讯错误，，错误码：-399999"},
      {-400000, Fixed(kOther, -400000)},
      {INT32_MIN, Fixed(kOther, INT32_MIN)},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(Message(code), text) << code;
}

TEST_F(ResultMessages, WorkedExamples) {
  EXPECT_EQ(Message(-200006), "寻卡错误，错误码：-200006");
  // 227266 - 200000 = 27266 = 0x6A82; the contact band subtracts 300000 instead.
  EXPECT_EQ(Message(-227266), "非接触式卡片通讯错误，  《没有找到文件》6A82，错误码：-227266");
  EXPECT_EQ(Message(-325538), "接触式卡片通讯错误，  《剩余尝试次数为：2》63C2，错误码：-325538");
  // The low byte of a 6Cxx word is shown as two hex digits inside the text: 27664 = 0x6C10 gives
  // 10.
  EXPECT_EQ(Message(-227664), "非接触式卡片通讯错误，  《长度错误[Le不正确,10表示实际长度]》6C10，错误码：-227664");
  EXPECT_EQ(Message(-225088), "非接触式卡片通讯错误，  《无信息提供》, Indata6200，错误码：-225088");
  // 65537 is 0x10001, and its low 16 bits are 0001. Such small words give a text without the hex
  // word after it.
  EXPECT_EQ(Message(-265537), "非接触式卡片通讯错误，  《打开读卡器端口错误》，错误码：-265537");
  EXPECT_EQ(Message(-227839), "非接触式卡片通讯错误，  《长度错误[Le不正确,BF表示实际长度]》6CBF，错误码：-227839");
  EXPECT_EQ(Message(-325536), "接触式卡片通讯错误，  《剩余尝试次数为：0》63C0，错误码：-325536");
}

// Each status-word row, with a status word it decodes and the text it gives.
struct StatusWordRow {
  uint16_t statusWord;
  // The whole middle part, with its two leading spaces; empty when the word has no pattern.
  std::string text;
};

// The small words have their own numbering, separate from the named codes: 0x0004 gives the text
// that -200006 has, not that of -200004.
const std::vector<StatusWordRow> kStatusWordRows = {
    {0x6C10, "  《长度错误[Le不正确,10表示实际长度]》6C10"},
    {0x6200, "  《无信息提供》, Indata6200"},
    {0x6283, "  《选择文件无效,文件或密钥校验错误》6283"},
    {0x6300, "  《认证错误》6300"},
    {0x63CF, "  《剩余尝试次数为：F》63CF"},
    {0x6581, "  《写EEPROM失败》6581"},
    {0x6700, "  《数据长度错误》6700"},
    {0x6901, "  《无效的状态》6901"},
    {0x6981, "  《文件类型不匹配》6981"},
    {0x6982, "  《安全状态不满足》6982"},
    {0x6983, "  《密钥已经被锁住》6983"},
    {0x6984, "  《引用数据无效[未取随机数]》6984"},
    {0x6985, "  《使用条件不满足》6985"},
    {0x6988, "  《安全报文数据项不正确》6988"},
    {0x6A80, "  《数据域参数不正确》6A80"},
    {0x6A81, "  《功能不支持》6A81"},
    {0x6A82, "  《没有找到文件》6A82"},
    {0x6A83, "  《没有找到记录》6A83"},
    {0x6A84, "  《没有足够的空间》6A84"},
    {0x6A86, "  《P1,P2参数不正确》6A86"},
    {0x6A88, "  《未找到引用数据》6A88"},
    {0x6B00, "  《参数错误[偏移地址超出了EF文件长度]》6B00"},
    {0x6D00, "  《不正确的INS》6D00"},
    {0x6E00, "  《不正确的CLA》6E00"},
    {0x6F00, "  《未定义的错误》6F00"},
    {0x9302, "  《MAC无效》9302"},
    {0x9303, "  《应用永久锁定》9303"},
    {0x9401, "  《金额不足》9401"},
    {0x9403, "  《密钥索引不支持》9403"},
    {0x9406, "  《所需的MAC不可用》9406"},
    {0x0001, "  《打开读卡器端口错误》"},
    {0x0002, "  《关闭读卡器端口错误》"},
    {0x0003, "  《下载密钥错误》"},
    {0x0004, "  《寻卡错误》"},
    {0x0008, "  《复位射频模块错误》"},
    {0x000A, "  《中止卡片错误》"},
    {0x000B, "  《pasm CPU卡复位错误》"},
    {0x000C, "  《CPU卡通讯错误》"},
    {0x002C, "  《设置CPU卡的参数错误》"},
    {0x0065, "  《CPU卡复位错误》"},
    // Rows 1 and 5 take whatever follows their prefix; the others are exact.
    {0x6C00, "  《长度错误[Le不正确,00表示实际长度]》6C00"},
    {0x63C0, "  《剩余尝试次数为：0》63C0"},
    {0x6201, ""},
    {0x6A85, ""},
    {0x9000, ""},
    {0x9001, ""},
    {0x0005, ""},
    {0x6C, ""},
};

TEST_F(ResultMessages, EveryStatusWordRowOnBothInterfaces) {
  for (const StatusWordRow& row : kStatusWordRows) {
    // Words below 27 10 are reached through the low 16 bits only.
    const int32_t n = row.statusWord >= 0x2710 ? row.statusWord : row.statusWord + 0x10000;
    SCOPED_TRACE(HexText({static_cast<uint8_t>(row.statusWord >> 8), static_cast<uint8_t>(row.statusWord)}));
    // The heading ends in a comma and the tail starts with one, so an empty row text yields both
    // side by side.
    EXPECT_EQ(Message(-n - 200000), "非接触式卡片通讯错误，" + row.text + Fixed("", -n - 200000));
    EXPECT_EQ(Message(-n - 300000), "接触式卡片通讯错误，" + row.text + Fixed("", -n - 300000));
  }
}

// Runs through every code from -400001 to 1, which covers all the bands and one step beyond each
// end.
TEST_F(ResultMessages, NoTextExceeds83BytesAndNothingIsWrittenAfterIt) {
  size_t longest = 0;
  int32_t longestCode = 0;
  for (int64_t code = -400001; code <= 1; ++code) {
    char buffer[100];
    // Refilled for each code, so that an earlier, longer text cannot leave bytes behind that
    // affect this check.
    std::memset(buffer, 0xEE, sizeof buffer);
    GetErrMessage(static_cast<int32_t>(code), buffer);
    const size_t length = std::strlen(buffer);
    if (length > longest) {
      longest = length;
      longestCode = static_cast<int32_t>(code);
    }
    // A text of 83 bytes fills indexes 0 to 82 and puts its terminator at 83, so index 84 is the
    // first byte that must stay untouched.
    ASSERT_EQ(static_cast<uint8_t>(buffer[84]), 0xEE) << code;
  }
  // Exact, so a shorter maximum fails too. For example -227392 (0x6B00) has 22 bytes of heading,
  // 44 of status text and 17 of tail, which makes 83.
  EXPECT_EQ(longest, 83u) << longestCode;
}

// The result is 0, the same as for a written message, so a caller cannot tell the two apart by it.
TEST_F(ResultMessages, NullMessageIsRefusedQuietly) { EXPECT_EQ(GetErrMessage(-200006, nullptr), 0); }

}  // namespace
}  // namespace cardtests
