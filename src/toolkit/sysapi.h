// The thin seam through which the program calls the file system (and reads
// the display's resolution). Production code always goes through Sys(); a test
// may swap single entries to produce failures or displays that the machine it
// runs on cannot.
#pragma once

#include <windows.h>
#include <winnetwk.h>

// The network provider's WNetGetConnectionA, loaded from the system folder on
// first use: mpr.dll is no known DLL, so importing it would let a copy beside
// the program be loaded in its place.
DWORD APIENTRY SystemWNetGetConnection(LPCSTR localName, LPSTR remoteName, LPDWORD length);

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
  decltype(&::GetFileInformationByHandle) GetFileInformationByHandle = ::GetFileInformationByHandle;
  decltype(&::SetCurrentDirectoryA) SetCurrentDirectory = ::SetCurrentDirectoryA;
  // Folders are asked for as they are, to tell whether the code page can
  // spell them, and what it cannot spell is reached by its short name.
  decltype(&::GetCurrentDirectoryW) GetCurrentDirectory = ::GetCurrentDirectoryW;
  decltype(&::GetSystemDirectoryW) GetSystemDirectory = ::GetSystemDirectoryW;
  decltype(&::GetShortPathNameW) GetShortPathName = ::GetShortPathNameW;
  decltype(&::GetLogicalDrives) GetLogicalDrives = ::GetLogicalDrives;
  decltype(&::GetDriveTypeA) GetDriveType = ::GetDriveTypeA;
  decltype(&::GetVolumeInformationA) GetVolumeInformation = ::GetVolumeInformationA;
  decltype(&::GetLastError) GetLastError = ::GetLastError;
  decltype(&::WNetGetConnectionA) WNetGetConnection = SystemWNetGetConnection;
  decltype(&::GetModuleFileNameA) GetModuleFileName = ::GetModuleFileNameA;
  // The display's resolution, which the dialog's scaling follows.
  decltype(&::GetDeviceCaps) GetDeviceCaps = ::GetDeviceCaps;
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
