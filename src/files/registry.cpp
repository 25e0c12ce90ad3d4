/*
 * Holds one registry key handle from a successful Open until Close, a later Open, a move or the
 * destructor, with the system calls going through Sys(). The const methods use key_ as it stands,
 * so the key has to be opened first.
 */
#include "files/registry.h"

#include "files/sysapi.h"

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  // Moving onto itself would otherwise close the very handle to be kept.
  if (this != &other) {
    Close();
    key_ = other.key_;
    other.key_ = nullptr;
  }
  return *this;
}

LONG RegistryKey::Open(HKEY parent, const std::wstring& path, REGSAM access) {
  // The earlier key is closed first, so after a failed call the object is closed.
  Close();
  HKEY key = nullptr;
  const LONG error = Sys().RegOpenKeyEx(parent, path.c_str(), 0, access, &key);
  if (error == ERROR_SUCCESS) key_ = key;
  return error;
}

void RegistryKey::Close() {
  if (key_) Sys().RegCloseKey(key_);
  key_ = nullptr;
}

LONG RegistryKey::ValueNames(std::vector<std::wstring>& names) const {
  names.clear();
  // A value's name has at most 16383 characters.
  std::wstring name(16384, L'\0');
  for (DWORD i = 0;; ++i) {
    // RegEnumValue replaces the length with that of the name read, so each round offers the full
    // buffer again.
    DWORD length = static_cast<DWORD>(name.size());
    const LONG error =
        Sys().RegEnumValue(key_, i, &name[0], &length, nullptr, nullptr, nullptr, nullptr);
    if (error == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (error != ERROR_SUCCESS) return error;
    names.emplace_back(name.data(), length);
  }
}

LONG RegistryKey::ReadString(const std::wstring& name, std::wstring& value) const {
  value.clear();
  DWORD type = 0, size = 0;
  // The first call asks only for the type and the size in bytes.
  LONG error = Sys().RegQueryValueEx(key_, name.c_str(), nullptr, &type, nullptr, &size);
  if (error != ERROR_SUCCESS) return error;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
  // Room for a final NUL that the data may lack.
  std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  error = Sys().RegQueryValueEx(key_, name.c_str(), nullptr, &type,
                                reinterpret_cast<BYTE*>(&data[0]), &size);
  if (error != ERROR_SUCCESS) return error;
  // The value may have been replaced between the two calls.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
  data.resize(size / sizeof(wchar_t));
  // The text ends at its first NUL; without one, npos makes substr take it all.
  const size_t end = data.find(L'\0');
  value = data.substr(0, end);
  return ERROR_SUCCESS;
}

LONG RegistryKey::WriteString(const std::wstring& name, const std::wstring& value) const {
  // The size counts the final NUL: "ab" takes 6 bytes.
  return Sys().RegSetValueEx(key_, name.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

LONG RegistryKey::DeleteValue(const std::wstring& name) const {
  return Sys().RegDeleteValue(key_, name.c_str());
}
