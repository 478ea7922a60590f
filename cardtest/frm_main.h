// The main form's event handlers, written once over the widget layer and the
// card library's three calls; the Qt and the Win32 window forward their
// button events here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "card_calls.h"
#include "form_widgets.h"

namespace cardtest {

constexpr std::size_t kResultBufferSize = 500;
constexpr std::size_t kMessageBufferSize = 200;
// The driver may deliver a QR text of 1023 characters and its zero byte.
constexpr std::size_t kQrBufferSize = 1024;
constexpr int32_t kQrScanParam = 20;

class TForm1 {
 public:
  TForm1(FormWidgets& widgets, const common::CardCalls& card) : widgets_(widgets), card_(card) {}
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Any mouse button going down on "读取信息" (before its click).
  void Button1MouseDown();
  // "读取信息": reads the card into the six boxes.
  void Button1Click();
  // Any mouse button going down on "获取".
  void Button2MouseDown();
  // "获取": the message for the code typed into Edit_errno.
  void Button2Click();
  // "读取" beside the QR box: reads a QR code.
  void Button3Click();

  // True while a handler runs. The driver dispatches window messages during
  // a card call, and the library must not be entered again meanwhile: events
  // that arrive then are ignored.
  bool busy() const { return busy_; }

 private:
  class BusyScope;

  void ReadCard();
  void LookUpMessage();
  void ReadQrCode();
  void ShowFailure(int32_t code);

  FormWidgets& widgets_;
  common::CardCalls card_;
  bool busy_ = false;
};

}  // namespace cardtest
