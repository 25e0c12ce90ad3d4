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
  // Why the last First or Next returned false: 0 when the folder simply held
  // no (further) admitted entry, else the system's error code. A pattern of
  // MAX_PATH characters or more fails with ERROR_FILENAME_EXCED_RANGE.
  DWORD Error() const { return error_; }

  // The entry's name in the ANSI code page. A character that the code page
  // cannot spell shows as "?", never as a look-alike: such a name does not
  // lead back to the entry, and NameExact() says so.
  const char* Name() const { return name_.c_str(); }
  bool NameExact() const { return exact_; }
  // The entry's name as it is.
  const wchar_t* WideName() const { return data_.cFileName; }
  DWORD Attributes() const { return data_.dwFileAttributes; }

 private:
  bool Ended();
  bool SkipRejected();
  void TakeName();

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  DWORD mask_ = 0;
  DWORD error_ = 0;
  WIN32_FIND_DATAW data_ = {};
  std::string name_;
  bool exact_ = false;
};
