// The texts of the named result codes, as the catalogue gives them.
#include "named_messages.h"

#include "card_result_codes.h"

namespace cardapp {
namespace {

// Rows hold pointers to string literals, so the table is constant data: it needs no set-up before
// the first look-up, and a text handed out stays valid and is not the caller's to free.
struct NamedMessage {
  int32_t code;
  // Holds the wording only. The writer in FormatResultMessage appends "，错误码：" and the decimal
  // code, and cuts the whole at CARD_MESSAGE_SIZE - 1 bytes, so a new text must leave room for
  // both. The literal's bytes are copied without conversion: callers get GBK only if the compiler
  // stores these literals as GBK.
  const char* text;
};

// FormatResultMessage looks here before it tests its code ranges, so a row whose code lies inside
// one of them replaces that range's general message. Each code should have one row: with two, the
// upper one would answer and the lower one would never be reached.
constexpr NamedMessage kNamedMessages[] = {
    {CARD_E_OPEN_READER, "打开读卡器端口错误"},
    {CARD_E_CLOSE_READER, "关闭读卡器端口错误"},
    {CARD_E_LOAD_KEY, "下载密钥错误"},
    {CARD_E_REQUEST, "卡请求错误"},
    {CARD_E_SELECT, "选择卡片错误"},
    {CARD_E_SEARCH_CARD, "寻卡错误"},
    {CARD_E_SECTOR_KEY, "验证扇区密码错误"},
    {CARD_E_READ_BLOCK, "读块数据错误"},
    {CARD_E_WRITE_BLOCK, "写块数据错误"},
    {CARD_E_RESET_RF, "复位射频模块错误"},
    {CARD_E_ANTICOLLISION, "防冲突错误"},
    {CARD_E_HALT, "中止卡片错误"},
    {CARD_E_CPU_RESET, "CPU卡复位错误"},
    {CARD_E_CPU_EXCHANGE, "CPU卡通讯错误"},
    {CARD_E_INIT_VALUE, "初始化块值错误"},
    {CARD_E_READ_VALUE, "钱包读值错误"},
    {CARD_E_INCREMENT, "钱包增值错误"},
    {CARD_E_DECREMENT, "钱包减值错误"},
    {CARD_E_RESTORE, "块值回传错误"},
    {CARD_E_TRANSFER, "块值传送错误"},
    {CARD_E_BLOCK_CHECKSUM, "块校验值校验错误"},
    {CARD_E_CARD_TYPE, "卡片类型不对"},
    {CARD_E_CPU_NOT_INSERTED, "CPU卡片尚未插入"},
    {CARD_E_CPU_NOT_REMOVED, "CPU卡片尚未取出"},
    {CARD_E_CPU_NO_ANSWER, "CPU卡片无应答"},
    {CARD_E_CPU_UNSUPPORTED, "CPU卡不支持该命令"},
    {CARD_E_CPU_COMMAND_LENGTH, "CPU卡命令长度错误"},
    {CARD_E_CPU_COMMAND_PARAMETER, "CPU卡命令参数错误"},
    {CARD_E_CPU_ACCESS, "CPU卡访问权限不满足"},
    {CARD_E_CPU_CHECKSUM, "CPU卡信息校验和出错"},
    {CARD_E_CITY_CODE, "城市代码不符"},
    {CARD_E_CARD_NUMBER, "卡号不符"},
    {CARD_E_CARD_CHECK_CODE, "卡验证码错误"},
    {CARD_E_CARD_NOT_ENABLED, "卡未启用"},
    {CARD_E_CARD_DISABLED, "卡已停用"},
    {CARD_E_CARD_BLOCKLISTED, "该卡为黑名单卡"},
    {CARD_E_CARD_EXPIRED, "该卡已过有效期"},
    {CARD_E_PURSE_BALANCE, "钱包扣款余额不足"},
    {CARD_E_PURSE_LIMIT, "卡内金额加上充值额大于限额"},
    {CARD_E_CARD_STATE, "卡状态异常，无法恢复"},
    {CARD_E_CPU_COMMUNICATION_SETTING, "设置CPU通讯参数错误"},
    {CARD_E_RF_RESET, "射频模块复位错误"},
    {CARD_E_CPU_PARAMETER, "设置CPU卡的参数错误"},
    {CARD_E_READER_CARD_TYPE, "设置读卡器卡片类型错误"},
    {CARD_E_UPDATE_MAC, "修改信息MAC错误"},
    {CARD_E_SECURITY_CODE, "卡认证安全码认证错误"},
    {CARD_E_MAC1, "验证MAC1错误"},
    {CARD_E_MAC2, "验证MAC2错误"},
    {CARD_E_MONTHLY_TICKET, "交易周期内月票可用余额大于卡余额"},
    {CARD_E_PAD_WORK_KEY, "密码键盘下载工作密钥错误"},
    {CARD_E_PAD_INPUT, "密码键盘输入错误"},
    {CARD_E_PAD_TIMEOUT, "密码键盘输入超时"},
    {CARD_E_PAD_CANCELLED, "密码键盘输入取消"},
    {CARD_E_PURSE_PIN_1_LEFT, "小额支付公共钱包个人密码认证失败，只允许一次出错机会"},
    {CARD_E_PURSE_PIN_2_LEFT, "小额支付公共钱包个人密码认证失败，只允许两次出错机会"},
    {CARD_E_PURSE_PIN_3_LEFT, "小额支付公共钱包个人密码认证失败，只允许三次出错机会"},
    {CARD_E_PURSE_PIN_4_LEFT, "小额支付公共钱包个人密码认证失败，只允许四次出错机会"},
    {CARD_E_PURSE_PIN_5_LEFT, "小额支付公共钱包个人密码认证失败，只允许五次出错机会"},
    {CARD_E_PURSE_PIN_LOCKED, "小额支付公共钱包个人密码已经锁定"},
    {CARD_E_SOCIAL_PIN_1_LEFT, "社保个人密码认证失败，只允许一次出错机会"},
    {CARD_E_SOCIAL_PIN_2_LEFT, "社保个人密码认证失败，只允许两次出错机会"},
    {CARD_E_SOCIAL_PIN_3_LEFT, "社保个人密码认证失败，只允许三次出错机会"},
    {CARD_E_SOCIAL_PIN_4_LEFT, "社保个人密码认证失败，只允许四次出错机会"},
    {CARD_E_SOCIAL_PIN_5_LEFT, "社保个人密码认证失败，只允许五次出错机会"},
    {CARD_E_SOCIAL_PIN_LOCKED, "社保个人密码已经锁定"},
    {CARD_E_PIN_LENGTH, "输入个人密码长度错误"},
    {CARD_E_CITY_PSAM_RESET, "住建PSAM卡复位错误"},
    {CARD_E_SOCIAL_PSAM_RESET, "社保PSAM卡复位错误"},
    {CARD_E_ID_CARD, "读取身份证信息错误"},
    {CARD_E_PARK_INFO, "不是合法的公园信息"},
    {CARD_E_TRANSACTION_UNSUPPORTED, "不支持该交易"},
    {CARD_E_ENCRYPTOR_UNREACHABLE, "加密机连接不上"},
    {CARD_E_BAD_PARAMETER, "交易参数错误"},
    {CARD_E_LIBRARY_LOAD, "动态库加载错误"},
    {CARD_E_TRANSPORT_CARD_FILE, "打开交通卡制卡文件错误"},
    {CARD_E_QR, "读取二维码信息错误"},
    {CARD_E_CARD_UPGRADE, "Tavo卡片升级错误"},
    {CARD_E_HTTP_DATA, "解析http数据错误"},
    {CARD_E_BANK_CARD_NUMBER, "解析银行卡号数据错误"},
    {CARD_E_JSON, "不是正确的json串"},
    {CARD_E_CAMERA_COUNT, "枚举高拍仪视频设备数量错误"},
    {CARD_E_CAMERA_CONNECT, "建立视频链接错误"},
    {CARD_E_CAMERA_COLOUR_SPACE, "设置摄像头颜色压缩空间错误"},
    {CARD_E_CAMERA_RESOLUTION, "设置视频输入的分辨率错误"},
    {CARD_E_CAMERA_PREVIEW_START, "启用照片预览错误"},
    {CARD_E_CAMERA_PREVIEW_STOP, "停止照片预览错误"},
    {CARD_E_CAMERA_AUTO_CROP, "设置照片自动裁边功能错误"},
    {CARD_E_CAMERA_COMPRESSION, "设置拍照的压缩比错误"},
    {CARD_E_CAMERA_ROTATION, "设置视频的旋转角度错误"},
    {CARD_E_CAMERA_DPI, "设置拍照图片的DPI值错误"},
    {CARD_E_CAMERA_BIT_DEPTH, "设置拍照图片位数错误"},
    {CARD_E_CAMERA_CAPTURE, "执行拍照错误"},
    {CARD_E_CAMERA_PREVIEW_AREA, "设置视频的输出预览区错误"},
    {CARD_E_CAMERA_INIT, "初始化高拍仪库环境错误"},
    {CARD_E_PHOTO_BASE64, "照片转换成base64错误"},
    {CARD_E_PHOTO_UPLOAD, "照片上传到应用服务器错误"},
};
// The array takes its size from the rows, so one lost or added by accident stops the build here; a
// deliberate change must alter the number too. Only the count is checked: a repeated code or a
// text beside the wrong code still compiles.
static_assert(sizeof kNamedMessages / sizeof kNamedMessages[0] == 96, "one row per named code");

}  // namespace

// Matches exact codes only and keeps no state, which lets CardGetErrMessage use it without the
// entry lock.
const char* FindNamedMessage(int32_t code) {
  // A plain scan from the top, ending at the first match, so the rows may stand in any order.
  for (const NamedMessage& row : kNamedMessages)
    if (row.code == code) return row.text;
  // An ordinary outcome, not an error: FormatResultMessage then tries its ranges and ends with the
  // unknown-error text. Callers must test for it before using the result as a text.
  return nullptr;
}

}  // namespace cardapp
