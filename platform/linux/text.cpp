#include "text.h"

#include <iconv.h>

#include <cerrno>

namespace plat {
namespace {

bool Convert(const char* to, const char* from, std::string_view in, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // GBK never takes more bytes than UTF-8 for the same text, and UTF-8 at most
  // one and a half times GBK's; twice the input always suffices.
  out->assign(in.size() * 2 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out->data();
  size_t dstLeft = out->size();
  size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  bool ok = rc != static_cast<size_t>(-1) && srcLeft == 0;
  iconv_close(cd);
  if (ok) out->resize(out->size() - dstLeft);
  return ok;
}

}  // namespace

bool Utf8ToGbk(std::string_view utf8, std::string* out) { return Convert("GBK", "UTF-8", utf8, out); }

bool GbkToUtf8(std::string_view gbk, std::string* out) { return Convert("UTF-8", "GBK", gbk, out); }

}  // namespace plat
