// Linked into a copy of setup.exe for tests/e2e/e2e-old-windows.sh: before
// WinMain, takes away through the system seam what Windows XP and an
// unpatched Vista or 7 lack (SetDefaultDllDirectories, and the loader's flags
// that ask for the system folder), and reports on standard output what
// Windows the program was told it runs on and which older ways it took.
#include <windows.h>

#include <cstdio>

#include "files/sysapi.h"

namespace {

void Report(const char* format, const char* text) {
  std::printf(format, text);
  std::printf("\n");
  std::fflush(stdout);
}

// The loader of those systems: the LOAD_LIBRARY_SEARCH_* flags are unknown
// there and fail the call.
HMODULE WINAPI LoaderOfOldWindows(LPCSTR name, HANDLE file, DWORD flags) {
  if (flags & 0x1F00) {
    Report("old-windows: load refused: %s", name);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Report("old-windows: loaded: %s", name);
  return LoadLibraryExA(name, file, flags);
}

SetDllDirectoryFunction realSetDllDirectory = nullptr;

BOOL WINAPI ReportedSetDllDirectory(LPCSTR path) {
  Report("old-windows: SetDllDirectory(\"%s\")", path);
  return realSetDllDirectory(path);
}

const bool swapped = [] {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  GetVersionExA(&version);
  char text[32];
  std::snprintf(text, sizeof(text), "%lu.%lu", version.dwMajorVersion, version.dwMinorVersion);
  Report("old-windows: Windows %s", text);
  Sys().SetDefaultDllDirectories = nullptr;
  Sys().LoadLibraryEx = LoaderOfOldWindows;
  realSetDllDirectory = Sys().SetDllDirectory;
  if (realSetDllDirectory) Sys().SetDllDirectory = ReportedSetDllDirectory;
  return true;
}();

}  // namespace
