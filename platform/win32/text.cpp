/*
 * Converts between UTF-8 and GBK by way of UTF-16, since Windows converts each code page only to
 * and from wide characters. ToWide rejects malformed input, then a second conversion produces the
 * target bytes. Each step calls the system twice, first for the length, then to fill a buffer of
 * that size.
 */
#include "text.h"

#include <windows.h>

namespace plat {
namespace {

constexpr UINT kGbk = 936;

bool ToWide(UINT codePage, std::string_view in, std::wstring* wide) {
  // The system call treats a zero length as an error, so empty text is answered here.
  if (in.empty()) {
    wide->clear();
    return true;
  }
  int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), nullptr, 0);
  if (n <= 0) return false;
  wide->assign(static_cast<size_t>(n), L'\0');
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), wide->data(), n) ==
         n;
}

}  // namespace

bool Utf8ToGbk(std::string_view utf8, std::string* out) {
  std::wstring wide;
  if (!ToWide(CP_UTF8, utf8, &wide)) return false;
  out->clear();
  if (wide.empty()) return true;
  // A character that code page 936 lacks would silently become '?'; the
  // default-character flag reports it instead.
  BOOL usedDefault = FALSE;
  // Without the no-best-fit flag, a missing character could turn into a lookalike and leave
  // usedDefault unset.
  int n = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return false;
  out->assign(static_cast<size_t>(n), '\0');
  n = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out->data(), n,
                          nullptr, &usedDefault);
  return n > 0 && !usedDefault;
}

bool GbkToUtf8(std::string_view gbk, std::string* out) {
  std::wstring wide;
  if (!ToWide(kGbk, gbk, &wide)) return false;
  out->clear();
  if (wide.empty()) return true;
  // For UTF-8 the default-character arguments must be null, or the call fails.
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  out->assign(static_cast<size_t>(n), '\0');
  return WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out->data(), n, nullptr,
                             nullptr) == n;
}

}  // namespace plat
