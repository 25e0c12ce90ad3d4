#include "toolkit/filesearch.h"

#include <cwchar>

#include "toolkit/fileops.h"
#include "toolkit/sysapi.h"

bool SearchAdmits(DWORD attributes, DWORD mask) {
  const DWORD special = faHidden | faSysFile | faVolumeID | faDirectory;
  return (attributes & special & ~mask) == 0;
}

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

bool TFileSearch::First(const std::string& pattern, DWORD mask) {
  Close();
  mask_ = mask;
  error_ = 0;
  if (pattern.size() >= MAX_PATH) {
    error_ = ERROR_FILENAME_EXCED_RANGE;
    return false;
  }
  handle_ = Sys().FindFirstFile(WidePath(pattern).c_str(), &data_);
  if (handle_ == INVALID_HANDLE_VALUE) return Ended();
  if (SkipRejected()) return true;
  Close();
  return false;
}

bool TFileSearch::Next() {
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  if (!Sys().FindNextFile(handle_, &data_)) return Ended();
  return SkipRejected();
}

bool TFileSearch::Ended() {
  const DWORD error = Sys().GetLastError();
  error_ = error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND ? 0 : error;
  return false;
}

bool TFileSearch::SkipRejected() {
  while (!SearchAdmits(data_.dwFileAttributes, mask_))
    if (!Sys().FindNextFile(handle_, &data_)) return Ended();
  TakeName();
  return true;
}

void TFileSearch::TakeName() {
  // Plain ASCII, as most names are, is spelled alike in every ANSI code page:
  // straight into the buffer of the last name, no conversion, no allocation.
  const wchar_t* const wide = data_.cFileName;
  size_t length = 0;
  while (wide[length] && wide[length] < 0x80) ++length;
  if (wide[length] == L'\0') {
    name_.resize(length);
    for (size_t i = 0; i < length; ++i) name_[i] = static_cast<char>(wide[i]);
    exact_ = true;
    return;
  }
  name_ = ToAnsi(data_.cFileName, exact_);
}

void TFileSearch::Close() {
  if (handle_ != INVALID_HANDLE_VALUE) Sys().FindClose(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}
