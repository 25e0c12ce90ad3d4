// The IDEs that load design packages, as data: which run-time package a
// package imports tells the IDE version it was built for, and each version
// has one or two IDEs, each with its key under HKEY_CURRENT_USER\Software,
// where it keeps its list of packages, and the file its program runs from.
#pragma once

#include <string>
#include <vector>

struct Ide {
  const char* name;        // as the user reads it: "Delphi 6"
  const wchar_t* key;      // below Software: L"Borland\\Delphi\\6.0"
  const wchar_t* program;  // its program's file: L"delphi32.exe"
  bool has64 = false;      // a 64-bit edition beside it, with lists of its own
};

// The IDEs of the version that a package importing `imports` was built for:
// the first import that names a run-time package of the table decides.
// Empty when none does.
std::vector<const Ide*> IdesFor(const std::vector<std::string>& imports);

// "Delphi 6", "Delphi 6 and C++Builder 6".
std::string IdeNames(const std::vector<const Ide*>& ides);
