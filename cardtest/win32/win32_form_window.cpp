#include "win32_form_window.h"

#include <algorithm>
#include <array>

namespace cardtest {
namespace {

// A character of the form's own captions, to see whether a font draws Chinese.
constexpr char kChineseSample[] = "\xCA\xD0";  // 市 in GBK
constexpr int kSmallestChineseHeight = -12;
constexpr std::array<const char*, 2> kChineseFaces = {"SimSun", "WenQuanYi Zen Hei Sharp"};

// Whether the system gave the face asked for rather than a substitute.
bool HasFace(HFONT font, const char* face) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  char actual[LF_FACESIZE] = {};
  GetTextFaceA(dc, sizeof actual, actual);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  return lstrcmpiA(actual, face) == 0;
}

bool DrawsChinese(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  WORD glyphs[2] = {0xFFFF, 0xFFFF};
  const DWORD converted = GetGlyphIndicesA(dc, kChineseSample, 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  return converted != GDI_ERROR && glyphs[0] != 0xFFFF;
}

}  // namespace

Win32FormWindow::~Win32FormWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
}

void Win32FormWindow::CreateFormFont() {
  const int height = Scale(kForm.fontHeight);
  font_ = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kForm.fontName);
  if (font_ != nullptr && DrawsChinese(font_) && height <= Scale(kSmallestChineseHeight)) return;
  // The form's font has no Chinese, or is too small for it: a Chinese font
  // made for small sizes, at no less than 12 pixels, below which Chinese
  // characters lose their strokes. SimSun on Windows; under Wine the
  // hand-tuned face of the CJK font that the set-up installs.
  const int chineseHeight = std::min(height, Scale(kSmallestChineseHeight));
  for (const char* face : kChineseFaces) {
    HFONT chinese = CreateFontA(chineseHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                face);
    if (chinese == nullptr) continue;
    if (HasFace(chinese, face) || face == kChineseFaces.back()) {
      if (font_ != nullptr) DeleteObject(font_);
      font_ = chinese;
      return;
    }
    DeleteObject(chinese);
  }
}

bool Win32FormWindow::Create(HINSTANCE instance) {
  // Positions are scaled by the screen's pixels per inch, so the system must
  // not scale the window a second time.
  SetProcessDPIAware();
  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (dpi_ <= 0) dpi_ = kForm.designDpi;

  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = FormProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kForm.className;
  if (RegisterClassExA(&windowClass) == 0) return false;

  const int width = Scale(kForm.outerWidth);
  const int height = Scale(kForm.outerHeight);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // System menu and minimise only: no maximise box.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_CLIPCHILDREN;
  window_ = CreateWindowExA(WS_EX_CONTROLPARENT, kForm.className, kForm.caption, style, left, top, width, height,
                            nullptr, nullptr, instance, this);
  if (window_ == nullptr) return false;

  CreateFormFont();
  // Labels first; then the controls that take the focus, in tab order, which
  // is the order in which the dialog manager walks them.
  for (const ControlLayout& layout : kControls) {
    if (layout.kind == ControlKind::Label) CreateControl(layout);
  }
  for (const ControlLayout* layout : TabStops()) CreateControl(*layout);
  for (HWND handle : controls_) {
    if (handle == nullptr) return false;
  }
  return true;
}

void Win32FormWindow::CreateControl(const ControlLayout& layout) {
  const char* windowClass = "STATIC";
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD exStyle = 0;
  switch (layout.kind) {
    case ControlKind::Label:
      style |= SS_LEFT | SS_NOPREFIX;
      break;
    case ControlKind::Edit:
      windowClass = "EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::Button:
      windowClass = "BUTTON";
      style |= WS_TABSTOP | BS_PUSHBUTTON;
      break;
  }
  const auto index = static_cast<std::size_t>(layout.id);
  HWND handle = CreateWindowExA(exStyle, windowClass, layout.text, style, Scale(layout.left), Scale(layout.top),
                                Scale(layout.width), Scale(layout.height), window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)),
                                reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window_, GWLP_HINSTANCE)), nullptr);
  if (handle == nullptr) return;
  SendMessageA(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  if (layout.kind == ControlKind::Button) {
    // The buttons' mouse-down events pass through the form first.
    SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    buttonDefaultProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32FormWindow::ButtonProc)));
  }
  controls_[index] = handle;
}

int Win32FormWindow::Run(int showCommand) {
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  SetFocus(control(TabStops()[0]->id));
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // Tab, Shift+Tab and Space on a button work as in a dialog.
    if (IsDialogMessageA(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

LRESULT CALLBACK Win32FormWindow::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Win32FormWindow*>(create->lpCreateParams)->window_ = window;
  }
  auto* self = reinterpret_cast<Win32FormWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return self->HandleFormMessage(message, wParam, lParam);
}

LRESULT Win32FormWindow::HandleFormMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam) - kFirstControlId;
        if (id == static_cast<int>(ControlId::Button1)) form_.Button1Click();
        if (id == static_cast<int>(ControlId::Button2)) form_.Button2Click();
        if (id == static_cast<int>(ControlId::Button3)) form_.Button3Click();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // The focus returns to the control that had it, as in a dialog.
      if (LOWORD(wParam) == WA_INACTIVE) {
        focusBeforeDeactivation_ = GetFocus();
      } else if (focusBeforeDeactivation_ != nullptr && IsChild(window_, focusBeforeDeactivation_)) {
        SetFocus(focusBeforeDeactivation_);
        return 0;
      }
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      window_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

LRESULT CALLBACK Win32FormWindow::ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Win32FormWindow*>(GetWindowLongPtrA(button, GWLP_USERDATA));
  switch (message) {
    // Any mouse button, and the second press of a double click.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
      if (button == self->control(ControlId::Button1)) self->form_.Button1MouseDown();
      if (button == self->control(ControlId::Button2)) self->form_.Button2MouseDown();
      break;
    default:
      break;
  }
  return CallWindowProcA(self->buttonDefaultProc_, button, message, wParam, lParam);
}

std::string Win32FormWindow::Text(ControlId edit) const {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control(edit))) + 1, '\0');
  const int length = GetWindowTextA(control(edit), text.data(), static_cast<int>(text.size()));
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

void Win32FormWindow::SetText(ControlId edit, const char* text) { SetWindowTextA(control(edit), text); }

void Win32FormWindow::ShowInformation(const char* text, const char* title) {
  MessageBoxA(window_, text, title, MB_OK | MB_ICONINFORMATION);
}

}  // namespace cardtest
