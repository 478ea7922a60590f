#include "frm_main.h"

#include <array>
#include <string>

#include "holder_line.h"
#include "result_code_text.h"

namespace cardtest {

class TForm1::BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

namespace {

// Runs one handler; whatever it throws ends the handler without a message.
template <typename Handler>
void Absorbing(Handler&& handler) {
  try {
    handler();
  } catch (...) {
  }
}

}  // namespace

void TForm1::Button1MouseDown() {
  if (busy_) return;
  for (ControlId edit : kHolderEdits) widgets_.SetText(edit, "");
}

void TForm1::Button1Click() {
  if (busy_) return;
  BusyScope scope(busy_);
  Absorbing([this] { ReadCard(); });
}

void TForm1::Button2MouseDown() {
  if (busy_) return;
  widgets_.SetText(ControlId::Edit_errmessage, "");
}

void TForm1::Button2Click() {
  if (busy_) return;
  BusyScope scope(busy_);
  Absorbing([this] { LookUpMessage(); });
}

void TForm1::Button3Click() {
  if (busy_) return;
  BusyScope scope(busy_);
  Absorbing([this] { ReadQrCode(); });
}

void TForm1::ReadCard() {
  std::array<char, kResultBufferSize> info{};
  const int32_t result = card_.readCardInfo(info.data());
  if (result < 0) {
    ShowFailure(result);
    return;
  }
  info.back() = '\0';
  common::HolderFields fields;
  if (!common::SplitHolderLine(info.data(), &fields)) {
    // Shifted fields would put a number in the name's box: refused, and the
    // boxes keep what they hold.
    ShowError(common::kBadHolderLineMessage);
    return;
  }
  for (std::size_t i = 0; i < kHolderEdits.size(); ++i) {
    widgets_.SetText(kHolderEdits[i], std::string(fields[i]).c_str());
  }
}

void TForm1::LookUpMessage() {
  int32_t code = 0;
  if (!ParseResultCode(widgets_.Text(ControlId::Edit_errno), &code)) return;
  std::array<char, kMessageBufferSize> message{};
  card_.getErrMessage(code, message.data());
  message.back() = '\0';
  widgets_.SetText(ControlId::Edit_errmessage, message.data());
}

void TForm1::ReadQrCode() {
  std::array<char, kQrBufferSize> text{};
  const int32_t result = card_.getQrInfo(kQrScanParam, text.data());
  if (result < 0) {
    ShowFailure(result);
    return;
  }
  text.back() = '\0';
  widgets_.SetText(ControlId::Edit_qrinfo, text.data());
}

void TForm1::ShowFailure(int32_t code) {
  std::array<char, kMessageBufferSize> message{};
  card_.getErrMessage(code, message.data());
  message.back() = '\0';
  ShowError(message.data());
}

void TForm1::ShowError(const char* message) {
  const std::string text = std::string("错误信息：") + message;
  widgets_.ShowInformation(text.c_str(), "错误");
}

}  // namespace cardtest
