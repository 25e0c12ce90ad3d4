// Drives and shares for the tests of the folder lists and drive selectors,
// made in the Wine prefix, and fake drive information through the seam.
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <string>

#include "files/sysapi.h"

// Maps a drive letter to a folder while it lives: a dosdevices link in the
// prefix. Paths through the drive work at once; the system's list of present
// drives does not show it before the Wine server restarts, so tests that need
// it listed say so through FakeDrives.
class MappedDrive {
 public:
  MappedDrive(char letter, const std::string& folder);
  ~MappedDrive();
  std::string Root() const { return std::string(1, letter_) + ":\\"; }

 private:
  char letter_;
};

// A network share \\server\share that holds a folder, while it lives.
class UncShare {
 public:
  UncShare(const std::string& server, const std::string& share, const std::string& folder);
  ~UncShare();
  std::string Path() const { return "\\\\" + server_ + "\\" + share_; }

 private:
  std::string server_, share_;
};

// How a directory is spelled by the system once the process is in it.
std::string Reported(const std::string& path);

// The names of the files (not folders) in `folder`.
std::set<std::string> FilesIn(const std::string& folder);

// What the seam reports about drives, for the letters given; other letters
// go to the system. Restores the seam when it goes out of scope.
struct FakeDrive {
  UINT type;
  std::wstring label;
  bool readable = true;        // false: no medium, the label cannot be read
  std::wstring network = L"";  // the name a network drive is connected to
};

class FakeDrives {
 public:
  // Only the given drives are present.
  explicit FakeDrives(std::map<char, FakeDrive> drives);
  ~FakeDrives();
  // Drives whose label was read, and whether a read ever ran without
  // SEM_FAILCRITICALERRORS (that is, could have prompted for a medium).
  static inline std::string labelsRead;
  static inline bool promptPossible = false;

 private:
  ScopedSystemApi seam_;
};

// Changes into `letter`: (alone) fail with `code`, as a drive without a medium
// does on Windows; everything else goes to the system.
class UnreadyDrive {
 public:
  UnreadyDrive(char letter, DWORD code);
  ~UnreadyDrive();

 private:
  ScopedSystemApi seam_;
};

// A volume that keeps no short names: the seam's GetShortPathName gives every
// path back as it is.
class NoShortNames {
 public:
  NoShortNames();

 private:
  ScopedSystemApi seam_;
};
