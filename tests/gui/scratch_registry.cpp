/*
 * Redirects the program's registry opens to a private tree under HKEY_CURRENT_USER and lets a test
 * fill and inspect that tree. The constructor empties the tree, saves the current open function in
 * a file-wide pointer and installs a replacement, which rewrites the path and calls the saved one.
 * The test's own methods call the registry directly, with names that start with the same short
 * root names the rewrite produces, so both sides meet at the same keys.
 */
#include "scratch_registry.h"

#include <vector>

namespace {

const char kScratch[] = "Software\\VardexTest";
decltype(&::RegOpenKeyExW) realOpen = nullptr;

// Widens byte by byte, which is right only for ASCII such as the scratch path.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The program's key below the scratch key, or false for a key of no root
// that is mapped.
bool Mapped(HKEY parent, LPCWSTR path, std::wstring& mapped) {
  const wchar_t* root = parent == HKEY_CURRENT_USER    ? L"HKCU"
                        : parent == HKEY_LOCAL_MACHINE ? L"HKLM"
                        : parent == HKEY_USERS         ? L"HKU"
                                                       : nullptr;
  if (!root) return false;
  // HKEY_LOCAL_MACHINE with "Software\\X" becomes "Software\\VardexTest\\HKLM\\Software\\X"; a
  // null or empty path gives the root's own key, without a trailing backslash.
  mapped = Widen(kScratch) + L"\\" + root + (path && *path ? std::wstring(L"\\") + path : L"");
  return true;
}

LONG WINAPI Open(HKEY parent, LPCWSTR path, DWORD options, REGSAM access, PHKEY key) {
  std::wstring mapped;
  // Any other parent, such as a key already open, goes through unchanged.
  if (!Mapped(parent, path, mapped)) return realOpen(parent, path, options, access, key);
  // The test's methods create keys without the 32-bit view flag, so it is dropped here to look in
  // the same view.
  return realOpen(HKEY_CURRENT_USER, mapped.c_str(), options, access & ~KEY_WOW64_32KEY, key);
}

std::string Below(const std::string& key) { return std::string(kScratch) + "\\" + key; }

std::vector<std::string> Subkeys(HKEY key) {
  std::vector<std::string> children;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof(name);
    if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    children.push_back(name);
  }
  return children;
}

void DeleteTree(HKEY parent, const std::string& path) {
  HKEY key;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  // The names are collected before anything is deleted, since deleting during the enumeration
  // would shift the indexes and skip keys.
  const std::vector<std::string> children = Subkeys(key);
  RegCloseKey(key);
  // Children go first because RegDeleteKeyA refuses a key that still has subkeys.
  for (const std::string& child : children) DeleteTree(parent, path + "\\" + child);
  RegDeleteKeyA(parent, path.c_str());
}

void DumpTree(const std::string& path, const std::string& shown, std::string& out) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  out += "[" + shown + "]\n";
  char name[16384];
  BYTE data[4096];
  for (DWORD i = 0;; ++i) {
    // The call overwrites both lengths with what it used, so they are reset for each value.
    DWORD length = sizeof(name), size = sizeof(data), type = 0;
    if (RegEnumValueA(key, i, name, &length, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    // Data is written raw after its type number: a REG_SZ "6.0" gives "1:6.0" followed by its
    // stored zero byte.
    out += "  " + std::string(name) + " = " + std::to_string(type) + ":" +
           std::string(reinterpret_cast<char*>(data), size) + "\n";
  }
  const std::vector<std::string> children = Subkeys(key);
  RegCloseKey(key);
  for (const std::string& child : children)
    DumpTree(path + "\\" + child, shown + "\\" + child, out);
}

}  // namespace

ScratchRegistry::ScratchRegistry() {
  DeleteTree(HKEY_CURRENT_USER, kScratch);
  // Must come before the replacement is installed, or Open would call itself without end.
  realOpen = Sys().RegOpenKeyEx;
  Sys().RegOpenKeyEx = Open;
}

ScratchRegistry::~ScratchRegistry() { DeleteTree(HKEY_CURRENT_USER, kScratch); }

void ScratchRegistry::Clear() const { DeleteTree(HKEY_CURRENT_USER, kScratch); }

void ScratchRegistry::Key(const std::string& key) const {
  HKEY h;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, Below(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &h, nullptr) == ERROR_SUCCESS)
    RegCloseKey(h);
}

void ScratchRegistry::Value(const std::string& key, const std::string& name,
                            const std::string& data) const {
  HKEY h;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, Below(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &h, nullptr) != ERROR_SUCCESS)
    return;
  // The size counts the terminating zero, which Values cuts off again.
  RegSetValueExA(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
  RegCloseKey(h);
}

bool ScratchRegistry::HasKey(const std::string& key) const {
  HKEY h;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, Below(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
    return false;
  RegCloseKey(h);
  return true;
}

std::map<std::string, std::string> ScratchRegistry::Values(const std::string& key) const {
  std::map<std::string, std::string> values;
  HKEY h;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, Below(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
    return values;
  char name[16384];
  char data[4096];
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof(name), size = sizeof(data), type = 0;
    if (RegEnumValueA(h, i, name, &length, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
        ERROR_SUCCESS)
      break;
    // "6.0" is stored in 4 bytes and comes back as 3 characters; a value of another type keeps its
    // name with an empty string.
    values[name] = type == REG_SZ && size > 0 ? std::string(data, size - 1) : std::string();
  }
  RegCloseKey(h);
  return values;
}

std::string ScratchRegistry::Dump() const {
  std::string out;
  DumpTree(kScratch, "", out);
  return out;
}
