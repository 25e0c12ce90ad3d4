/*
 * Lists the running processes whose program file has a given name, with the full path of each
 * where it can be had. One snapshot of the process list is walked, and each match's id goes to a
 * lookup that asks the process itself first, then its module list.
 */
#include "files/processes.h"

#include <windows.h>

#include "files/sysapi.h"

namespace {

// PROCESS_QUERY_LIMITED_INFORMATION, which the headers hide from a build for
// Windows XP: Vista grants it for programs that refuse more.
constexpr DWORD kQueryLimited = 0x1000;

class Handle {
 public:
  // OpenProcess fails with null, a snapshot with INVALID_HANDLE_VALUE; both become null here, so
  // one test serves both.
  explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Handle() {
    if (h_) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return h_; }

 private:
  HANDLE h_;
};

std::wstring ProgramPath(DWORD processId) {
  if (Sys().QueryFullProcessImageName) {
    const Handle process(Sys().OpenProcess(kQueryLimited, FALSE, processId));
    wchar_t path[MAX_PATH * 4];
    // In characters, 1040 here; on success the call sets it to the path's length without the final
    // NUL.
    DWORD length = sizeof(path) / sizeof(path[0]);
    if (process.Get() && Sys().QueryFullProcessImageName(process.Get(), 0, path, &length))
      return std::wstring(path, length);
  }
  // Before Vista: the first module of the program is its own file.
  const Handle modules(Sys().CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
  MODULEENTRY32W module = {};
  module.dwSize = sizeof(module);
  if (modules.Get() && Sys().Module32First(modules.Get(), &module)) return module.szExePath;
  return L"";
}

}  // namespace

// A match whose path cannot be read still adds an entry, an empty one; two processes of one
// program give its path twice.
std::vector<std::wstring> RunningPrograms(const std::wstring& exeName) {
  std::vector<std::wstring> paths;
  const Handle snapshot(Sys().CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.Get()) return paths;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Sys().Process32First(snapshot.Get(), &entry); more;
       more = Sys().Process32Next(snapshot.Get(), &entry)) {
    if (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, entry.szExeFile, -1, exeName.c_str(),
                       -1) == CSTR_EQUAL)
      paths.push_back(ProgramPath(entry.th32ProcessID));
  }
  return paths;
}
