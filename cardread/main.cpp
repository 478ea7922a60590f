// Reads the citizen card on the reader through the card library and prints
// the holder's six fields, or the message of the failure, in UTF-8.
//   cardread        read the card
//   cardread --qr   read a QR code instead
// The card library takes its driver from ".\CardReader_QK.INI" as always.
#include <cstdio>
#include <cstring>
#include <string>

#include "card_library.h"
#include "text.h"

namespace {

constexpr int32_t kScanParam = 20;

std::string Utf8(const char* gbk) {
  std::string text;
  if (!plat::GbkToUtf8(gbk, &text)) text = gbk;
  return text;
}

int Fail(const cardread::CardLibrary& card, int32_t code) {
  char message[256] = {};
  card.GetErrMessage(code, message);
  std::printf("读取失败：%s\n", Utf8(message).c_str());
  return 1;
}

int ReadCard(const cardread::CardLibrary& card) {
  static const char* const kLabels[] = {"市民卡卡号", "持卡人姓名", "持卡人证件号码",
                                        "持卡人证件类型", "持卡人性别", "接触式卡号"};
  char info[500] = {};
  int32_t result = card.ReadCardInfo(info);
  if (result != 0) return Fail(card, result);
  // Six fields, each ended by '|'.
  const char* field = info;
  for (const char* label : kLabels) {
    const char* end = std::strchr(field, '|');
    if (end == nullptr) end = field + std::strlen(field);
    std::printf("%s：%s\n", label, Utf8(std::string(field, end).c_str()).c_str());
    field = *end == '|' ? end + 1 : end;
  }
  return 0;
}

int ReadQrCode(const cardread::CardLibrary& card) {
  char text[1024] = {};
  int32_t result = card.GetQrInfo(kScanParam, text);
  if (result != 0) return Fail(card, result);
  std::printf("二维码：%s\n", Utf8(text).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool qr = argc > 1 && std::strcmp(argv[1], "--qr") == 0;
  if (argc > 2 || (argc == 2 && !qr)) {
    std::fprintf(stderr, "usage: cardread [--qr]\n");
    return 2;
  }
  cardread::CardLibrary card;
  if (!card.loaded()) {
    std::fprintf(stderr, "cardread: %s could not be loaded (is its driver named in .\\CardReader_QK.INI?)\n",
                 cardread::CardLibraryFileName());
    return 1;
  }
  return qr ? ReadQrCode(card) : ReadCard(card);
}
