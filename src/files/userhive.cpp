#include "files/userhive.h"

#include <sddl.h>

#include <vector>

#include "files/sysapi.h"

namespace {

constexpr DWORD kQueryLimited = 0x1000;  // PROCESS_QUERY_LIMITED_INFORMATION

// The user of the token of `process`, as the bytes of its TOKEN_USER.
bool ProcessUser(HANDLE process, std::vector<BYTE>& user) {
  HANDLE token = nullptr;
  if (!process || !Sys().OpenProcessToken(process, TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  Sys().GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  bool ok = false;
  if (size >= sizeof(TOKEN_USER)) {
    user.assign(size, 0);
    ok = Sys().GetTokenInformation(token, TokenUser, user.data(), size, &size) != FALSE;
  }
  CloseHandle(token);
  return ok;
}

PSID Sid(std::vector<BYTE>& user) { return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid; }

}  // namespace

void OpenDesktopUserHive(UserHive& hive) {
  hive.root = HKEY_CURRENT_USER;
  hive.otherUser.clear();
  hive.error = 0;
  hive.key.Close();
  const HWND shell = Sys().GetShellWindow();
  if (!shell) return;
  DWORD processId = 0;
  Sys().GetWindowThreadProcessId(shell, &processId);
  if (!processId) return;
  // Vista's limited right first, which an elevated program is given for
  // another user's shell; XP knows only the full one.
  HANDLE process = Sys().OpenProcess(kQueryLimited, FALSE, processId);
  if (!process) process = Sys().OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
  std::vector<BYTE> shellUser, ownUser;
  const bool read = ProcessUser(process, shellUser);
  if (process) CloseHandle(process);
  if (!read || !ProcessUser(GetCurrentProcess(), ownUser)) return;
  if (EqualSid(Sid(shellUser), Sid(ownUser))) return;
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(Sid(shellUser), &text)) return;
  hive.otherUser = text;
  LocalFree(text);
  hive.error = hive.key.Open(HKEY_USERS, hive.otherUser, KEY_READ | KEY_SET_VALUE);
  hive.root = hive.key.Get();
}
