#include "files/foldernames.h"

#include <windows.h>

#include <algorithm>

#include "base/strutils.h"
#include "files/names.h"
#include "files/sysapi.h"

namespace {

// One letter case for every spelling: each character in its invariant upper
// case, as file systems compare names.
std::wstring Key(const wchar_t* name) {
  std::wstring key(name);
  if (!key.empty())
    LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, name, static_cast<int>(key.size()), &key[0],
                 static_cast<int>(key.size()));
  return key;
}

}  // namespace

TFolderNames::TFolderNames(const std::string& folder) {
  WIN32_FIND_DATAW data;
  HANDLE h = Sys().FindFirstFile(WidePath(JoinPath(folder, "*.*")).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) {
    // The root of a drive holds no "." or "..": empty, it yields nothing.
    complete_ = Sys().GetLastError() == ERROR_FILE_NOT_FOUND;
    return;
  }
  do {
    keys_.push_back(Key(data.cFileName));
    if (data.cAlternateFileName[0]) keys_.push_back(Key(data.cAlternateFileName));
  } while (Sys().FindNextFile(h, &data));
  complete_ = Sys().GetLastError() == ERROR_NO_MORE_FILES;
  Sys().FindClose(h);
  std::sort(keys_.begin(), keys_.end());
}

bool TFolderNames::MayHold(const std::string& name) const {
  const std::wstring wide = WidePath(name);
  return !complete_ || wide.empty() ||
         std::binary_search(keys_.begin(), keys_.end(), Key(wide.c_str()));
}
