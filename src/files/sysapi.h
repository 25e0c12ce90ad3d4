// The thin seam through which the program calls the file system and the
// registry (and reads the display's resolution and the clock, the running
// programs and the desktop's user, and loads system DLLs). Production
// code always goes through Sys(); a test may swap single entries to produce
// failures, displays or older systems that the machine it runs on cannot.
#pragma once

#include <windows.h>
// after windows.h, whose types they use
#include <restartmanager.h>
#include <tlhelp32.h>
#include <winnetwk.h>

// The network provider's WNetGetConnectionW, loaded from the system folder on
// first use: mpr.dll is no known DLL, so importing it would let a copy beside
// the program be loaded in its place.
DWORD APIENTRY SystemWNetGetConnection(LPCWSTR localName, LPWSTR remoteName, LPDWORD length);

// Loads the system DLL `name` from the system folder only. Windows before the
// loader update of 2011 (XP, unpatched Vista and 7) refuses the flag that asks
// for that folder: there, the DLL is loaded by its full path.
HMODULE LoadSystemLibrary(const char* name);

// Keeps the DLLs that the program or the system load later out of the
// current folder and, where the system can, out of the program's folder:
// where SetDefaultDllDirectories is missing (XP, unpatched Vista and 7),
// SetDllDirectory("") still takes the current folder out of the search.
void RestrictDllSearch();

// A 64-bit count of milliseconds from the last one, `latest`, and a reading
// of the 32-bit one that wraps: right while readings come less than 49.7 days
// apart.
ULONGLONG ExtendTickCount(ULONGLONG latest, DWORD now);

// The Restart Manager (Windows Vista and later), which tells the programs
// that hold a file: its calls are null where the system has none.
struct RestartManagerApi {
  decltype(&::RmStartSession) StartSession = nullptr;
  decltype(&::RmRegisterResources) RegisterResources = nullptr;
  decltype(&::RmGetList) GetList = nullptr;
  decltype(&::RmEndSession) EndSession = nullptr;
};
// The system's, loaded from the system folder on first use.
const RestartManagerApi& SystemRestartManager();

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryFunction = BOOL(WINAPI*)(LPCSTR);
using QueryFullProcessImageNameFunction = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
// KERNEL32's function `name`, null where this Windows lacks it.
template <typename Function>
Function Kernel32Function(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

struct SystemApi {
  // The search asks for the names as they are, to tell which of them the
  // program's code page can spell.
  decltype(&::FindFirstFileW) FindFirstFile = ::FindFirstFileW;
  decltype(&::FindNextFileW) FindNextFile = ::FindNextFileW;
  decltype(&::FindClose) FindClose = ::FindClose;
  decltype(&::CopyFileA) CopyFile = ::CopyFileA;
  decltype(&::MoveFileExA) MoveFileEx = ::MoveFileExA;
  decltype(&::DeleteFileA) DeleteFile = ::DeleteFileA;
  decltype(&::GetFileAttributesExA) GetFileAttributesEx = ::GetFileAttributesExA;
  decltype(&::SetFileAttributesA) SetFileAttributes = ::SetFileAttributesA;
  decltype(&::CreateFileA) CreateFile = ::CreateFileA;
  decltype(&::FlushFileBuffers) FlushFileBuffers = ::FlushFileBuffers;
  // Spelled out: tests add a ReadFile of their own beside the system's.
  BOOL(WINAPI* ReadFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) = ::ReadFile;
  decltype(&::GetFileInformationByHandle) GetFileInformationByHandle = ::GetFileInformationByHandle;
  decltype(&::SetCurrentDirectoryA) SetCurrentDirectory = ::SetCurrentDirectoryA;
  // Folders are asked for as they are, to tell whether the code page can
  // spell them, and what it cannot spell is reached by its short name.
  decltype(&::GetCurrentDirectoryW) GetCurrentDirectory = ::GetCurrentDirectoryW;
  decltype(&::GetSystemDirectoryW) GetSystemDirectory = ::GetSystemDirectoryW;
  // The 32-bit system folder of 64-bit Windows; fails on 32-bit Windows.
  decltype(&::GetSystemWow64DirectoryW) GetSystemWow64Directory = ::GetSystemWow64DirectoryW;
  decltype(&::GetShortPathNameW) GetShortPathName = ::GetShortPathNameW;
  decltype(&::GetLogicalDrives) GetLogicalDrives = ::GetLogicalDrives;
  decltype(&::GetDriveTypeA) GetDriveType = ::GetDriveTypeA;
  // Volume labels and network names are read as they are: the drive
  // selector shows them so, whatever the code page spells.
  decltype(&::GetVolumeInformationW) GetVolumeInformation = ::GetVolumeInformationW;
  decltype(&::GetLastError) GetLastError = ::GetLastError;
  decltype(&::WNetGetConnectionW) WNetGetConnection = SystemWNetGetConnection;
  decltype(&::GetModuleFileNameA) GetModuleFileName = ::GetModuleFileNameA;
  // The display's resolution, which the dialog's scaling follows.
  decltype(&::GetDeviceCaps) GetDeviceCaps = ::GetDeviceCaps;
  // Milliseconds since the system started, wrapping after 49.7 days: its
  // readers compare two readings by their unsigned difference.
  decltype(&::GetTickCount) GetTickCount = ::GetTickCount;
  // Looked up by name: each is missing on some Windows the program runs on
  // (SetDllDirectory before XP SP1, SetDefaultDllDirectories before the
  // loader update of 2011).
  SetDefaultDllDirectoriesFunction SetDefaultDllDirectories =
      Kernel32Function<SetDefaultDllDirectoriesFunction>("SetDefaultDllDirectories");
  SetDllDirectoryFunction SetDllDirectory =
      Kernel32Function<SetDllDirectoryFunction>("SetDllDirectoryA");
  decltype(&::LoadLibraryExA) LoadLibraryEx = ::LoadLibraryExA;
  const RestartManagerApi& (*RestartManager)() = SystemRestartManager;

  // The registry, where the IDEs keep their lists of packages: names and
  // data as they are, whatever the code page spells. Each returns its error.
  decltype(&::RegOpenKeyExW) RegOpenKeyEx = ::RegOpenKeyExW;
  decltype(&::RegCloseKey) RegCloseKey = ::RegCloseKey;
  decltype(&::RegQueryValueExW) RegQueryValueEx = ::RegQueryValueExW;
  decltype(&::RegEnumValueW) RegEnumValue = ::RegEnumValueW;
  decltype(&::RegSetValueExW) RegSetValueEx = ::RegSetValueExW;
  decltype(&::RegDeleteValueW) RegDeleteValue = ::RegDeleteValueW;

  // The running programs and the files they were started from.
  decltype(&::CreateToolhelp32Snapshot) CreateToolhelp32Snapshot = ::CreateToolhelp32Snapshot;
  decltype(&::Process32FirstW) Process32First = ::Process32FirstW;
  decltype(&::Process32NextW) Process32Next = ::Process32NextW;
  decltype(&::Module32FirstW) Module32First = ::Module32FirstW;
  decltype(&::OpenProcess) OpenProcess = ::OpenProcess;
  // Windows Vista and later; null before.
  QueryFullProcessImageNameFunction QueryFullProcessImageName =
      Kernel32Function<QueryFullProcessImageNameFunction>("QueryFullProcessImageNameW");

  // Whose desktop this is: the user of the shell's process.
  decltype(&::GetShellWindow) GetShellWindow = ::GetShellWindow;
  decltype(&::GetWindowThreadProcessId) GetWindowThreadProcessId = ::GetWindowThreadProcessId;
  decltype(&::OpenProcessToken) OpenProcessToken = ::OpenProcessToken;
  decltype(&::GetTokenInformation) GetTokenInformation = ::GetTokenInformation;
};

SystemApi& Sys();

// Puts every entry back to the real system call when it goes out of scope.
class ScopedSystemApi {
 public:
  ScopedSystemApi() : saved_(Sys()) {}
  ~ScopedSystemApi() { Sys() = saved_; }
  ScopedSystemApi(const ScopedSystemApi&) = delete;
  ScopedSystemApi& operator=(const ScopedSystemApi&) = delete;

 private:
  SystemApi saved_;
};
