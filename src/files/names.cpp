#include "files/names.h"

#include <windows.h>

#include <cwchar>

#include "base/strutils.h"
#include "files/sysapi.h"

namespace {

// The last component of the short form of a full path, in the code page; ""
// when the system gives none, or gives the long name back (a volume without
// short names), so that the code page still cannot spell it.
std::string ShortLastComponent(const std::wstring& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD n = Sys().GetShortPathName(path.c_str(), &buffer[0], static_cast<DWORD>(buffer.size()));
  if (n >= buffer.size()) {  // the size it needs, with the final NUL
    buffer.assign(n, L'\0');
    n = Sys().GetShortPathName(path.c_str(), &buffer[0], static_cast<DWORD>(buffer.size()));
    if (n >= buffer.size()) n = 0;
  }
  buffer.resize(n);
  const size_t sep = buffer.find_last_of(L"\\/");
  bool exact = false;
  const std::string name =
      ToAnsi(buffer.c_str() + (sep == std::wstring::npos ? 0 : sep + 1), exact);
  return exact ? name : std::string();
}

}  // namespace

std::string ToAnsi(const wchar_t* wide, bool& exact) {
  // UTF-8 as the ANSI code page spells everything, and takes no default
  // character; every other code page is asked not to substitute look-alikes.
  const bool utf8 = GetACP() == CP_UTF8;
  BOOL usedDefault = FALSE;
  // WC_ERR_INVALID_CHARS, which the headers hide from builds for XP: a
  // system whose ANSI code page is UTF-8 (Windows 10 and later) knows it.
  const DWORD errInvalidChars = 0x00000080;
  const DWORD flags = utf8 ? errInvalidChars : WC_NO_BEST_FIT_CHARS;
  const int size = WideCharToMultiByte(CP_ACP, flags, wide, -1, nullptr, 0, nullptr,
                                       utf8 ? nullptr : &usedDefault);
  std::string text(size > 0 ? static_cast<size_t>(size) : 1, '\0');
  if (size > 0)
    WideCharToMultiByte(CP_ACP, flags, wide, -1, &text[0], size, nullptr,
                        utf8 ? nullptr : &usedDefault);
  text.resize(size > 0 ? static_cast<size_t>(size) - 1 : 0);
  exact = size > 0 && !usedDefault;
  if (exact) {
    // A mapping that does not lead back to the same characters is no spelling.
    const int back = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring again(back > 0 ? static_cast<size_t>(back) : 1, L'\0');
    if (back > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &again[0], back);
    exact = back > 0 && std::wcscmp(again.c_str(), wide) == 0;
  }
  return text;
}

std::wstring WidePath(const std::string& path) {
  const int size = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(size > 0 ? static_cast<size_t>(size) : 1, L'\0');
  if (size > 0) MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], size);
  wide.resize(size > 0 ? static_cast<size_t>(size) - 1 : 0);
  return wide;
}

std::string AnsiPath(const std::wstring& path) {
  bool exact = false;
  std::string ansi = ToAnsi(path.c_str(), exact);
  if (exact) return ansi;
  ansi.clear();
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    std::string part = ToAnsi(path.substr(start, end - start).c_str(), exact);
    // An empty part is no fault: the two leading ones of a share's path.
    if (!exact && (part = ShortLastComponent(path.substr(0, end))).empty()) return "";
    ansi += part;
    if (end < path.size()) ansi += '\\';
    start = end + 1;
  }
  return ansi;
}

std::string ShortName(const std::string& folder, const wchar_t* name) {
  return ShortLastComponent(WidePath(EndsInBackslash(folder) ? folder : folder + "\\") + name);
}
