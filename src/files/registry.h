// Reading and writing the registry through the seam: a key open for as long
// as its object lives, its values' names, and string values read, written
// and removed. Names and data are wide text, as the registry keeps them.
// Every call returns 0 or the system's error.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey() { Close(); }
  RegistryKey(RegistryKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens `path` below `parent` (a key of the system's or one open here).
  LONG Open(HKEY parent, const std::wstring& path, REGSAM access);
  HKEY Get() const { return key_; }
  bool IsOpen() const { return key_ != nullptr; }
  void Close();

  // The names of all its values, in the registry's order.
  LONG ValueNames(std::vector<std::wstring>& names) const;
  // A string value (REG_SZ or REG_EXPAND_SZ, not expanded); any other type is
  // ERROR_INVALID_DATA.
  LONG ReadString(const std::wstring& name, std::wstring& value) const;
  LONG WriteString(const std::wstring& name, const std::wstring& value) const;
  LONG DeleteValue(const std::wstring& name) const;

 private:
  HKEY key_ = nullptr;
};
