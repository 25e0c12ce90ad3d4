#include "files/fileholders.h"

#include <cwchar>

#include "files/names.h"
#include "files/sysapi.h"

namespace {

// PROCESS_QUERY_LIMITED_INFORMATION, which the headers hide from builds for
// XP: asked for only where the Restart Manager is, from Vista on.
constexpr DWORD kQueryLimitedInformation = 0x1000;

// The file name of the process's program; "" when it cannot be read, or when
// the id now belongs to a process started at another time.
std::wstring ProgramFileName(const RM_UNIQUE_PROCESS& process) {
  using Query = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
  static const Query query = Kernel32Function<Query>("QueryFullProcessImageNameW");
  if (!query) return L"";
  const HANDLE h = OpenProcess(kQueryLimitedInformation, FALSE, process.dwProcessId);
  if (!h) return L"";
  FILETIME created, exited, kernel, user;
  wchar_t path[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  const bool read = GetProcessTimes(h, &created, &exited, &kernel, &user) &&
                    CompareFileTime(&created, &process.ProcessStartTime) == 0 &&
                    query(h, 0, path, &size);
  CloseHandle(h);
  if (!read) return L"";
  const wchar_t* name = std::wcsrchr(path, L'\\');
  return name ? name + 1 : path;
}

// What the Restart Manager lists for the file; empty when any call fails.
std::vector<RM_PROCESS_INFO> Holders(const RestartManagerApi& rm, const std::wstring& path) {
  std::vector<RM_PROCESS_INFO> holders;
  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
  if (rm.StartSession(&session, 0, key) != ERROR_SUCCESS) return holders;
  LPCWSTR files[] = {path.c_str()};
  bool filled = false;
  if (rm.RegisterResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
    // The list may grow between the call that sizes it and the one that fills it.
    for (int tries = 0; tries < 3 && !filled; ++tries) {
      UINT needed = 0, count = static_cast<UINT>(holders.size());
      DWORD reasons = 0;
      const DWORD error = rm.GetList(session, &needed, &count, holders.data(), &reasons);
      if (error == ERROR_SUCCESS) {
        holders.resize(count);
        filled = true;
      } else if (error == ERROR_MORE_DATA) {
        holders.resize(needed);
      } else {
        break;
      }
    }
  }
  rm.EndSession(session);
  if (!filled) holders.clear();
  return holders;
}

}  // namespace

std::vector<std::string> ProgramsUsing(const std::string& path) {
  std::vector<std::string> names;
  const RestartManagerApi& rm = Sys().RestartManager();
  if (!rm.StartSession || !rm.RegisterResources || !rm.GetList || !rm.EndSession) return names;
  for (const RM_PROCESS_INFO& holder : Holders(rm, WidePath(path))) {
    const std::wstring app = holder.strAppName, file = ProgramFileName(holder.Process);
    const std::wstring name = app.empty() ? file : file.empty() ? app : app + L" (" + file + L")";
    bool exact = false;
    names.push_back(name.empty() ? "process " + std::to_string(holder.Process.dwProcessId)
                                 : ToAnsi(name.c_str(), exact));
  }
  return names;
}
