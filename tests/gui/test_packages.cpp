/*
 * Reads a built test package from beside the running program. The fake folders answer through
 * static functions that the constructor installs in the seam. Those carry no object, so the
 * folders are static too, and the latest constructor call decides both answers.
 */
#include "test_packages.h"

#include "gui_fixture.h"

std::string TestPackage(Machine machine, const char* name) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path = self;
  path = path.substr(0, path.rfind('\\')) + "\\packages\\" +
         (machine == Machine::X64 ? "x64\\" : "x86\\") + name;
  const std::string bytes = ReadFile(path);
  EXPECT_FALSE(bytes.empty()) << path << " (made by the build)";
  return bytes;
}

FakeSystemFolders::FakeSystemFolders(const std::string& system, const std::string& wow64) {
  system_ = Wide(system);
  wow64_ = Wide(wow64);
  Sys().GetSystemDirectory = System;
  Sys().GetSystemWow64Directory = Wow64;
}

UINT WINAPI FakeSystemFolders::System(LPWSTR buffer, UINT size) {
  return Give(system_, buffer, size);
}

UINT WINAPI FakeSystemFolders::Wow64(LPWSTR buffer, UINT size) {
  return Give(wow64_, buffer, size);
}

UINT FakeSystemFolders::Give(const std::wstring& folder, LPWSTR buffer, UINT size) {
  if (folder.empty()) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
  }
  const UINT length = static_cast<UINT>(folder.size());
  // A buffer of 10 for 10 characters is too small: the answer is 11, NUL included, and nothing is
  // written.
  if (size <= length) return length + 1;
  folder.copy(buffer, length);
  buffer[length] = L'\0';
  return length;
}
