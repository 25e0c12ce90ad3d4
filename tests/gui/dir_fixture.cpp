/*
 * Gives tests drives and shares in two ways. MappedDrive and UncShare make real ones under Wine,
 * as symbolic links in its prefix, and wait until the change shows. FakeDrives, UnreadyDrive and
 * NoShortNames instead replace entries of Sys() with functions that answer from the globals below
 * or pass on to the system. Those globals exist once, so only one FakeDrives and one UnreadyDrive
 * can be in use at a time.
 */
#include "dir_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/strutils.h"

namespace {

// The prefix as a Unix path.
std::string Prefix() {
  // Wine's own rule: WINEPREFIX if set, else .wine in the home folder.
  if (const char* p = std::getenv("WINEPREFIX")) return p;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.wine";
}

// Asks a function that only Wine's kernel32 exports; elsewhere the result is "".
std::string UnixPath(const std::string& windowsPath) {
  using Convert = char*(CDECL*)(const WCHAR*);
  const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return "";
  // Widens byte by byte, which holds for ASCII paths.
  std::wstring wide(windowsPath.begin(), windowsPath.end());
  char* unix = convert(wide.c_str());
  std::string result = unix ? unix : "";
  // Wine allocates the text on the process heap and leaves freeing it to the caller.
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Runs a shell command line. Wine starts Unix programs as they are, but does
// not let us wait for them: callers wait for the effect instead.
void RunShell(const std::string& command) {
  // Z: is Wine's usual drive for the Unix root. `command` sits in double quotes, so it must
  // contain none; Quoted uses single ones.
  std::string line = "Z:\\bin\\sh -c \"" + command + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  // For a Unix program the 32-bit Wine hands back no process handle and a
  // thread "handle" that is no handle of ours: closing it closes whatever
  // handle has that number (once it was the thread's desktop, and no window
  // could be made after). Only a real pair is closed.
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot run " << command;
    return;
  }
  if (pi.hProcess) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

// Waits up to 10 s for `done` to hold.
template <class F>
bool Await(F done) {
  // 1000 tries with 10 ms between them; the first is made at once.
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    Sleep(10);
  }
  return false;
}

// `s` must not contain a single quote.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Keyed by lower-case letter, as Find and FakeLogicalDrives expect.
std::map<char, FakeDrive> fakes;
DWORD failingCode = 0;
std::string failingDrive;

// SetErrorMode returns the former mode, so it is read by setting 0 and then putting it back.
bool CriticalErrorsFail() {
  const UINT mode = SetErrorMode(0);
  SetErrorMode(mode);
  return mode & SEM_FAILCRITICALERRORS;
}

template <class C>
const FakeDrive* Find(const C* root) {
  // Without the upper limit, a wide character such as 0x0141 would be cut to 0x41 and taken for
  // drive A.
  if (!root || !root[0] || root[0] > 'z') return nullptr;
  const auto it = fakes.find(AsciiLowerCase(std::string(1, static_cast<char>(root[0])))[0]);
  return it == fakes.end() ? nullptr : &it->second;
}

// Bit 0 is drive A: fakes for c and e give 4 + 16 = 20. Real drives are left out.
DWORD WINAPI FakeLogicalDrives() {
  DWORD mask = 0;
  for (const auto& [letter, drive] : fakes) mask |= 1u << (letter - 'a');
  return mask;
}

UINT WINAPI FakeDriveType(LPCSTR root) {
  const FakeDrive* d = Find(root);
  return d ? d->type : GetDriveTypeA(root);
}

BOOL WINAPI FakeVolumeInformation(LPCWSTR root, LPWSTR label, DWORD labelSize, LPDWORD serial,
                                  LPDWORD maxName, LPDWORD flags, LPWSTR fs, DWORD fsSize) {
  const FakeDrive* d = Find(root);
  if (!d) return GetVolumeInformationW(root, label, labelSize, serial, maxName, flags, fs, fsSize);
  // Noted before the check for readiness, so attempts on unreadable drives count too.
  if (label) FakeDrives::labelsRead += AsciiLowerCase(std::string(1, static_cast<char>(root[0])));
  // Without SEM_FAILCRITICALERRORS the system may show a prompt for a drive that is not ready.
  if (!CriticalErrorsFail()) FakeDrives::promptPossible = true;
  if (!d->readable) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  if (label) lstrcpynW(label, d->label.c_str(), static_cast<int>(labelSize));
  if (flags) *flags = FILE_CASE_PRESERVED_NAMES;
  return TRUE;
}

DWORD WINAPI FakeNetConnection(LPCWSTR local, LPWSTR remote, LPDWORD length) {
  const FakeDrive* d = Find(local);
  if (!d || d->network.empty()) return ERROR_NOT_CONNECTED;
  // The length counts the terminator: a name of 10 characters needs 11, and a smaller buffer gets
  // 11 back with ERROR_MORE_DATA.
  if (*length <= d->network.size()) {
    *length = static_cast<DWORD>(d->network.size() + 1);
    return ERROR_MORE_DATA;
  }
  lstrcpyW(remote, d->network.c_str());
  return NO_ERROR;
}

BOOL WINAPI FailingSetCurrentDirectory(LPCSTR path) {
  if (AsciiSameText(path, failingDrive.c_str())) {
    SetLastError(failingCode);
    return FALSE;
  }
  return SetCurrentDirectoryA(path);
}

}  // namespace

MappedDrive::MappedDrive(char letter, const std::string& folder) : letter_(letter) {
  // With -n an existing link is replaced, not followed into its folder.
  RunShell("ln -sfn " + Quoted(UnixPath(folder)) + " " +
           Quoted(Prefix() + "/dosdevices/" + std::string(1, letter) + ":"));
  EXPECT_TRUE(Await([&] { return Reported(Root()) != ""; })) << "drive not mapped";
}

MappedDrive::~MappedDrive() {
  RunShell("rm -f " + Quoted(Prefix() + "/dosdevices/" + std::string(1, letter_) + ":"));
  // Waits so that the next test does not still find the drive.
  Await([&] { return GetFileAttributesA(Root().c_str()) == INVALID_FILE_ATTRIBUTES; });
}

UncShare::UncShare(const std::string& server, const std::string& share, const std::string& folder)
    : server_(server), share_(share) {
  const std::string dir = Prefix() + "/dosdevices/unc/" + server;
  RunShell("mkdir -p " + Quoted(dir) + " && ln -sfn " + Quoted(UnixPath(folder)) + " " +
           Quoted(dir + "/" + share));
  EXPECT_TRUE(Await([&] { return Reported(Path()) != ""; })) << "share missing";
}

UncShare::~UncShare() {
  // Removes the whole server folder, so shares that exist together need different server names.
  // The links go, not the folders they point to.
  RunShell("rm -rf " + Quoted(Prefix() + "/dosdevices/unc/" + server_));
  Await([&] { return Reported(Path()).empty(); });
}

// Enters `path` and returns the current directory as the system spells it, or "" if it cannot be
// entered. The process's own directory is put back.
std::string Reported(const std::string& path) {
  char before[MAX_PATH], after[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, before);
  if (SetCurrentDirectoryA(path.c_str())) GetCurrentDirectoryA(MAX_PATH, after);
  SetCurrentDirectoryA(before);
  return after;
}

FakeDrives::FakeDrives(std::map<char, FakeDrive> drives) {
  fakes = std::move(drives);
  labelsRead.clear();
  promptPossible = false;
  Sys().GetLogicalDrives = FakeLogicalDrives;
  Sys().GetDriveType = FakeDriveType;
  Sys().GetVolumeInformation = FakeVolumeInformation;
  Sys().WNetGetConnection = FakeNetConnection;
}

// With no fakes left, drive types and volumes are asked of the system again.
FakeDrives::~FakeDrives() { fakes.clear(); }

UnreadyDrive::UnreadyDrive(char letter, DWORD code) {
  failingDrive = std::string(1, letter) + ":";
  failingCode = code;
  Sys().SetCurrentDirectory = FailingSetCurrentDirectory;
}

UnreadyDrive::~UnreadyDrive() { failingDrive.clear(); }

NoShortNames::NoShortNames() {
  // Answers with the long path itself. A path of 10 characters needs a size of 11; a smaller one
  // returns 11 and copies nothing.
  Sys().GetShortPathName = [](LPCWSTR path, LPWSTR buffer, DWORD size) WINAPI -> DWORD {
    const DWORD length = static_cast<DWORD>(lstrlenW(path));
    if (length >= size) return length + 1;
    lstrcpyW(buffer, path);
    return length;
  };
}

// Files only, without subfolders; a folder that cannot be listed gives an empty set, like an empty
// one.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(data.cFileName);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return names;
}
