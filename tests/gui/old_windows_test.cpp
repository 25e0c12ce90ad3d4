// The program on the Windows that lack the newer loader facilities (XP, an
// unpatched Vista or 7): it takes the older ways, and loses nothing the user
// sees.
#include <algorithm>
#include <string>
#include <vector>

#include "files/sysapi.h"
#include "gui_fixture.h"

namespace {

class OldWindows : public GuiTest {
 protected:
  static inline std::vector<std::string> loaded;  // names asked of the loader, flags accepted
  static inline std::vector<std::string> dllDirectories;  // SetDllDirectory's arguments

  // The loader of those systems: the LOAD_LIBRARY_SEARCH_* flags fail the call.
  static HMODULE WINAPI OldLoader(LPCSTR name, HANDLE file, DWORD flags) {
    if (flags & 0x1F00) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    loaded.push_back(name);
    return LoadLibraryExA(name, file, flags);
  }
  static BOOL WINAPI RecordDllDirectory(LPCSTR path) {
    dllDirectories.push_back(path);
    return TRUE;
  }
  static BOOL WINAPI DefaultDirectoriesSet(DWORD) { return TRUE; }
  static BOOL WINAPI DefaultDirectoriesRefused(DWORD) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }

  void SetUp() override {
    GuiTest::SetUp();
    loaded.clear();
    dllDirectories.clear();
  }
};

TEST_F(OldWindows, DllSearchLeavesTheCurrentFolderOutWhereDefaultDirectoriesAreMissing) {
  struct Case {
    SetDefaultDllDirectoriesFunction setDefault;
    std::vector<std::string> expected;  // SetDllDirectory's calls
  };
  const Case cases[] = {
      {DefaultDirectoriesSet, {}},
      {nullptr, {""}},                    // XP, Vista and 7 without the update
      {DefaultDirectoriesRefused, {""}},  // present, but failing
  };
  for (const Case& c : cases) {
    dllDirectories.clear();
    Sys().SetDefaultDllDirectories = c.setDefault;
    Sys().SetDllDirectory = RecordDllDirectory;
    RestrictDllSearch();
    EXPECT_EQ(dllDirectories, c.expected);
  }
}

// V: is a real network drive (scripts/test.sh connects it to a share): its
// name comes from the network provider's DLL, which the system loader then
// finds by its full path in the system folder.
TEST_F(OldWindows, NetworkDriveKeepsItsNameWhenTheLoaderRefusesTheSystemFolderFlag) {
  ASSERT_EQ(GetDriveTypeA("V:\\"), static_cast<UINT>(DRIVE_REMOTE))
      << "network drive V: missing: run the tests through scripts/test.sh";
  Sys().LoadLibraryEx = OldLoader;
  StartDialog();

  const std::vector<std::string> entries = Entries(form_->DriveComboBox1);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "v: \\\\vardexnas\\libs"), entries.end())
      << "entries: " << ::testing::PrintToString(entries);
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  EXPECT_EQ(loaded, std::vector<std::string>{std::string(system) + "\\mpr.dll"});
}

}  // namespace
