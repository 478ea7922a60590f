// A scripted stand-in for the window toolkit and for the card library, so
// that the form's handlers run without a window and without a reader.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "card_calls.h"
#include "form_widgets.h"

namespace cardtest {

class FakeWidgets : public FormWidgets {
 public:
  struct Box {
    std::string text;
    std::string title;
  };

  FakeWidgets();
  std::string Text(ControlId edit) const override { return texts_[static_cast<std::size_t>(edit)]; }
  void SetText(ControlId edit, const char* text) override { texts_[static_cast<std::size_t>(edit)] = text; }
  void ShowInformation(const char* text, const char* title) override { boxes.push_back({text, title}); }

  void Fill(const std::string& text);  // every edit box
  std::vector<Box> boxes;

 private:
  std::array<std::string, kControlCount> texts_;
};

// The card library's three calls, answering as a test scripts them. One
// script at a time: the calls are plain functions.
struct FakeCard {
  int32_t readResult = 0;
  std::string readText;
  int32_t qrResult = 0;
  std::string qrText;
  int readCalls = 0;
  int qrCalls = 0;
  std::vector<int32_t> messageCodes;
  std::vector<int32_t> qrScanParams;
  // Runs inside a read or QR call, as a window message dispatched by the
  // driver would.
  std::function<void()> duringCall;

  FakeCard();
  ~FakeCard();
  static common::CardCalls Calls();
};

}  // namespace cardtest
