// The registry of the user whose desktop this is. The program runs elevated,
// and an elevation given by another account runs it as that account: its
// HKEY_CURRENT_USER is then not the hive of the user who sits at the screen.
#pragma once

#include <windows.h>

#include <string>

#include "files/registry.h"

struct UserHive {
  // HKEY_CURRENT_USER, or the desktop user's key under HKEY_USERS; null when
  // that could not be opened.
  HKEY root = HKEY_CURRENT_USER;
  // The desktop user's security identifier where it is not this process's
  // user, "" where it is (or cannot be told).
  std::wstring otherUser;
  LONG error = 0;  // why `root` is null
  RegistryKey key;
};

// The hive of the user of the shell's process where it can be read and is
// not this process's user; HKEY_CURRENT_USER otherwise, and where there is
// no shell window.
void OpenDesktopUserHive(UserHive& hive);
