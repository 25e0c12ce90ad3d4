// The directory search: the entries of a folder that match a name pattern,
// filtered by their attributes.
#pragma once

#include <windows.h>

#include <string>

enum : DWORD {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faVolumeID = 0x08,
  faDirectory = 0x10,
  faArchive = 0x20,
};

// Of hidden, system, volume label and directory, each attribute that is not
// in `mask` rejects every entry that carries it; other bits never do.
bool SearchAdmits(DWORD attributes, DWORD mask);

class TFileSearch {
 public:
  TFileSearch() = default;
  ~TFileSearch() { Close(); }
  TFileSearch(const TFileSearch&) = delete;
  TFileSearch& operator=(const TFileSearch&) = delete;

  // Starts a search; false when no admitted entry exists (nothing stays open).
  bool First(const std::string& pattern, DWORD mask);
  // The next admitted entry; false when the folder is exhausted or the search
  // failed.
  bool Next();
  void Close();

  const char* Name() const { return data_.cFileName; }
  DWORD Attributes() const { return data_.dwFileAttributes; }

 private:
  bool SkipRejected();

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  DWORD mask_ = 0;
  WIN32_FIND_DATAA data_ = {};
};
