/*
 * Runs a directory search in which data_ holds the current entry and SkipRejected moves it on to
 * the next one the mask admits. Failed system calls go through Ended, which tells an ordinary end
 * from an error. After Next returns false the handle stays open until Close, another First or the
 * destructor.
 */
#include "files/filesearch.h"

#include "files/names.h"
#include "files/sysapi.h"

bool SearchAdmits(DWORD attributes, DWORD mask) {
  const DWORD special = faHidden | faSysFile | faVolumeID | faDirectory;
  // With faDirectory as mask, a hidden folder (0x12) leaves 0x02 and is rejected.
  return (attributes & special & ~mask) == 0;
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
  // Close leaves error_ alone, so the reason that Ended stored survives.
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
  // Finding no match at all and running out of entries have different codes; both count as a
  // normal end.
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
