/*
 * Runs the form's handlers on plain memory: widget texts sit in an array indexed by control id,
 * and the card calls answer from the living FakeCard. Those calls take no context argument, so
 * they reach their script through g_card, which the constructor sets and the destructor clears.
 */
#include "fake_form.h"

#include <cstdio>
#include <cstring>

namespace cardtest {

FakeWidgets::FakeWidgets() {
  for (const ControlLayout& control : kControls) texts_[static_cast<std::size_t>(control.id)] = control.text;
}

void FakeWidgets::Fill(const std::string& text) {
  for (const ControlLayout& control : kControls) {
    if (control.kind == ControlKind::Edit) texts_[static_cast<std::size_t>(control.id)] = text;
  }
}

namespace {

FakeCard* g_card = nullptr;

int32_t CARD_CALL ReadCardInfo(char* info) {
  ++g_card->readCalls;
  // Runs before the answer is written, while the form is still waiting for the call.
  if (g_card->duringCall) g_card->duringCall();
  // Exactly the text, so that a buffer too small for it shows under the sanitizers.
  std::memcpy(info, g_card->readText.c_str(), g_card->readText.size() + 1);
  return g_card->readResult;
}

int32_t CARD_CALL GetQrInfo(int32_t scanParam, char* qrText) {
  ++g_card->qrCalls;
  g_card->qrScanParams.push_back(scanParam);
  if (g_card->duringCall) g_card->duringCall();
  // A negative result leaves the caller's buffer untouched, even when qrText is set.
  if (g_card->qrResult >= 0) std::memcpy(qrText, g_card->qrText.c_str(), g_card->qrText.size() + 1);
  return g_card->qrResult;
}

// The card library's format for a named code.
int32_t CARD_CALL GetErrMessage(int32_t code, char* message) {
  g_card->messageCodes.push_back(code);
  const char* text = code == -200001 ? "打开读卡器端口错误" : code == -200006 ? "寻卡错误" : "其它未知错误";
  std::snprintf(message, 200, "%s，错误码：%d", text, static_cast<int>(code));
  return 0;
}

}  // namespace

FakeCard::FakeCard() { g_card = this; }
FakeCard::~FakeCard() { g_card = nullptr; }

common::CardCalls FakeCard::Calls() { return {ReadCardInfo, GetQrInfo, GetErrMessage}; }

}  // namespace cardtest
