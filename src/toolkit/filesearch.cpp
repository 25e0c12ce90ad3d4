#include "toolkit/filesearch.h"

#include "toolkit/sysapi.h"

bool SearchAdmits(DWORD attributes, DWORD mask) {
  const DWORD special = faHidden | faSysFile | faVolumeID | faDirectory;
  return (attributes & special & ~mask) == 0;
}

bool TFileSearch::First(const std::string& pattern, DWORD mask) {
  Close();
  mask_ = mask;
  handle_ = Sys().FindFirstFile(pattern.c_str(), &data_);
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  if (SkipRejected()) return true;
  Close();
  return false;
}

bool TFileSearch::Next() {
  if (handle_ == INVALID_HANDLE_VALUE || !Sys().FindNextFile(handle_, &data_)) return false;
  return SkipRejected();
}

bool TFileSearch::SkipRejected() {
  while (!SearchAdmits(data_.dwFileAttributes, mask_))
    if (!Sys().FindNextFile(handle_, &data_)) return false;
  return true;
}

void TFileSearch::Close() {
  if (handle_ != INVALID_HANDLE_VALUE) Sys().FindClose(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}
