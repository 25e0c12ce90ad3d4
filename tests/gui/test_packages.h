// The test packages that the build made beside the test program, and the
// system folders as the seam reports them.
#pragma once

#include <windows.h>

#include <string>

#include "files/packageinfo.h"
#include "files/sysapi.h"

// The bytes of test package `name` built for `machine`.
std::string TestPackage(Machine machine, const char* name);

// The system folders as the seam reports them: `system` is the one the
// program sees, `wow64` the 32-bit one of 64-bit Windows ("": none, as on
// 32-bit Windows, where the call fails).
class FakeSystemFolders {
 public:
  FakeSystemFolders(const std::string& system, const std::string& wow64);

 private:
  static UINT WINAPI System(LPWSTR buffer, UINT size);
  static UINT WINAPI Wow64(LPWSTR buffer, UINT size);
  static UINT Give(const std::wstring& folder, LPWSTR buffer, UINT size);
  static inline std::wstring system_, wow64_;
  ScopedSystemApi seam_;
};
