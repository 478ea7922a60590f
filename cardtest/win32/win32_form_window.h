// The main form on the Win32 API (ANSI functions: texts are GBK, the ANSI
// code page 936), built from the layout table and scaled by the screen's
// pixels per inch.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "card_calls.h"
#include "form_layout.h"
#include "form_widgets.h"
#include "frm_main.h"

namespace cardtest {

// Control identifiers are this base plus the control's place in the table,
// which is how other programs (the window's tests) find a control.
constexpr int kFirstControlId = 1000;

class Win32FormWindow : public FormWidgets {
 public:
  explicit Win32FormWindow(const common::CardCalls& card) : form_(*this, card) {}
  ~Win32FormWindow() override;
  Win32FormWindow(const Win32FormWindow&) = delete;
  Win32FormWindow& operator=(const Win32FormWindow&) = delete;

  // Creates the window, centred on the screen; false when it cannot be made.
  bool Create(HINSTANCE instance);
  // Shows the window and runs the message loop until it is closed.
  int Run(int showCommand);

  std::string Text(ControlId edit) const override;
  void SetText(ControlId edit, const char* text) override;
  void ShowInformation(const char* text, const char* title) override;

 private:
  static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleFormMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateFormFont();
  void CreateControl(const ControlLayout& layout);
  int Scale(int designPixels) const { return MulDiv(designPixels, dpi_, kForm.designDpi); }
  HWND control(ControlId id) const { return controls_[static_cast<std::size_t>(id)]; }

  TForm1 form_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  WNDPROC buttonDefaultProc_ = nullptr;
  HWND focusBeforeDeactivation_ = nullptr;
  int dpi_ = 96;
  std::array<HWND, kControlCount> controls_{};
};

}  // namespace cardtest
