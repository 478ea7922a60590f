#include "frm_main.h"

#include <array>
#include <string>

#include "holder_line.h"
#include "result_code_text.h"
#include "split_field.h"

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
  // The window shows whatever the line holds, field k in box k: a line of
  // fewer fields leaves the last boxes empty, a seventh field is not shown.
  // cardread and cardd refuse such a line instead; the counter's window keeps
  // the behaviour its staff know.
  const std::string_view line(info.data());
  const char separator[] = {common::kHolderSeparator, '\0'};
  for (std::size_t i = 0; i < kHolderEdits.size(); ++i) {
    widgets_.SetText(kHolderEdits[i], SplitField(line, separator, static_cast<int>(i + 1)).c_str());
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
  const std::string text = std::string("错误信息：") + message.data();
  widgets_.ShowInformation(text.c_str(), "错误");
}

}  // namespace cardtest
