// A registry of the test's own for the program's registry calls: every key
// that the program opens below HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or
// HKEY_USERS is looked for below a scratch key of the test's, removed with
// everything in it at the end. Keys are named as the program names them:
// "HKCU\\Software\\Borland\\Delphi\\6.0\\Known Packages",
// "HKU\\S-1-5-21-1-2-3-1001\\Software\\...".
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "files/sysapi.h"

class ScratchRegistry {
 public:
  ScratchRegistry();
  ~ScratchRegistry();
  ScratchRegistry(const ScratchRegistry&) = delete;
  ScratchRegistry& operator=(const ScratchRegistry&) = delete;

  // Removes every key below the scratch key.
  void Clear() const;
  void Key(const std::string& key) const;
  void Value(const std::string& key, const std::string& name, const std::string& data) const;
  bool HasKey(const std::string& key) const;
  // A key's string values by name; empty for a key that is not there.
  std::map<std::string, std::string> Values(const std::string& key) const;
  // Every key and value below the scratch key, in order, as text.
  std::string Dump() const;

 private:
  ScopedSystemApi seam_;
};
