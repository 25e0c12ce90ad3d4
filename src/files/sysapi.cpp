#include "files/sysapi.h"

#include <string>
#include <type_traits>

SystemApi& Sys() {
  static SystemApi api;
  return api;
}

HMODULE LoadSystemLibrary(const char* name) {
  if (HMODULE module = Sys().LoadLibraryEx(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
    return module;
  // Older systems fail with ERROR_INVALID_PARAMETER; any failure gets the
  // second way, which finds nothing where the first found nothing.
  wchar_t wide[MAX_PATH];
  const UINT n = Sys().GetSystemDirectory(wide, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  // The system folder's path is one the code page spells; a look-alike
  // spelling would name another file.
  char folder[MAX_PATH * 2];
  BOOL lossy = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, static_cast<int>(n),
                                         folder, sizeof(folder), nullptr, &lossy);
  if (length <= 0 || lossy) return nullptr;
  const std::string path = std::string(folder, static_cast<size_t>(length)) + "\\" + name;
  // The altered search path: whatever the DLL loads in turn is looked for
  // beside it first, in the system folder too.
  return Sys().LoadLibraryEx(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

ULONGLONG ExtendTickCount(ULONGLONG latest, DWORD now) {
  return latest + static_cast<DWORD>(now - static_cast<DWORD>(latest));
}

void RestrictDllSearch() {
  if (Sys().SetDefaultDllDirectories &&
      Sys().SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
    return;
  // The program's own folder stays first in the search there; the program
  // imports only DLLs that the system loads from its own folder anyway, and
  // loads any other by its full path (LoadSystemLibrary).
  if (Sys().SetDllDirectory) Sys().SetDllDirectory("");
}

const RestartManagerApi& SystemRestartManager() {
  static const RestartManagerApi api = [] {
    RestartManagerApi loaded;
    const HMODULE module = LoadSystemLibrary("rstrtmgr.dll");
    if (!module) return loaded;
    const auto find = [module](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
          reinterpret_cast<void*>(GetProcAddress(module, name)));
    };
    find(loaded.StartSession, "RmStartSession");
    find(loaded.RegisterResources, "RmRegisterResources");
    find(loaded.GetList, "RmGetList");
    find(loaded.EndSession, "RmEndSession");
    return loaded;
  }();
  return api;
}

DWORD APIENTRY SystemWNetGetConnection(LPCWSTR localName, LPWSTR remoteName, LPDWORD length) {
  using Function = DWORD(APIENTRY*)(LPCWSTR, LPWSTR, LPDWORD);
  static Function function = nullptr;
  if (!function) {
    if (HMODULE mpr = LoadSystemLibrary("mpr.dll"))
      function = reinterpret_cast<Function>(
          reinterpret_cast<void*>(GetProcAddress(mpr, "WNetGetConnectionW")));
  }
  return function ? function(localName, remoteName, length) : ERROR_NOT_CONNECTED;
}
