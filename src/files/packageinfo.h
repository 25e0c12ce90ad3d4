// What a package file says of itself: the machine its code is for (from the
// PE header), its flags and description (the RCDATA resources PACKAGEINFO
// and DESCRIPTION) and the packages it imports (its import table). And which
// machine's packages a folder takes: known for the system folders only.
//
// Package files come from anywhere, and an elevated program reads them: a
// header, a resource directory or an import table that is cut short, points
// outside the file, into itself or anywhere else gives "not known" (or the
// imports read before it), never a read past what was read, and the work is
// bounded whatever the numbers in it say.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

enum class Machine { Unknown, X86, X64 };

// Bits of a package's flags.
constexpr DWORD kPackageDesignOnly = 0x2;
constexpr DWORD kPackageRunOnly = 0x4;

struct PackageInfo {
  Machine machine = Machine::Unknown;  // Unknown: no PE image of x86 or x64
  bool hasFlags = false;               // PACKAGEINFO was there and read
  DWORD flags = 0;
  std::string description;  // in the code page, "" where there is none
  // The modules its import table names, as written there (letter case
  // varies), in the table's order: for a package that goes into the IDE
  // (flags read, not run only), the run-time packages it needs there. At
  // most 256; a name that is not printable ASCII of 1 to 255 characters is
  // left out.
  std::vector<std::string> imports;
};

// Reads `size` bytes at `offset` into `buffer`; false when the file does not
// hold them all.
using ReadAt = std::function<bool(ULONGLONG offset, void* buffer, DWORD size)>;

PackageInfo ReadPackageInfo(const ReadAt& read);

// The package open as `file` (with read access), read through the seam.
// `error`: 0, or the system's error when a read failed (a file that ends
// early is no error: it is no package).
PackageInfo ReadPackageInfo(HANDLE file, DWORD& error);

// The machine whose packages `folder` takes, judged by the folder's identity,
// not its spelling: the system folder that this program sees is its own
// kind's (on 64-bit Windows the 32-bit build sees the 32-bit one); the one
// that GetSystemWow64Directory names is the 32-bit one. Unknown for every
// other folder.
Machine FolderMachine(const std::string& folder);

// The machine of this build.
constexpr Machine kOwnMachine = sizeof(void*) == 8 ? Machine::X64 : Machine::X86;
