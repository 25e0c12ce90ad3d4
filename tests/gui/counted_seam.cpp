/*
 * Puts a wrapper in front of the system functions held in Sys(), so that a test can count and log
 * its calls and make a chosen one fail. The constructor resets the state and installs the
 * wrappers, which pass calls straight through until Restart turns counting on. From then on a
 * wrapper raises the count, runs the hook, logs the arguments, asks FailsNow, and either fakes the
 * failure or makes the real call. The wrappers and the methods of CountedSeam share the one State
 * behind Current(), without a lock, so counted calls must come from one thread at a time.
 */
#include "counted_seam.h"

#include <sstream>
#include <type_traits>

#include "files/names.h"

namespace {

struct State {
  bool counting = false;
  size_t count = 0;
  // Compared with `count`, which is 1 during the first counted call, so 0 fails none.
  size_t failAt = 0;
  CountedSeam::Failing failing = CountedSeam::Failing::Once;
  const char* failedEntry = nullptr;  // of call `failAt`, until its next call
  std::vector<SeamCall> log;
  void (*beforeCall)(const char* entry) = nullptr;

  // Asked once per counted call, after `count` was raised, because it changes `failedEntry`. With
  // AndNextOfSameEntry and `failAt` 3: call 3 is CopyFile and fails, call 4 is DeleteFile and
  // passes, call 5 is CopyFile and fails, and a CopyFile at call 6 passes again.
  bool FailsNow(const char* entry) {
    if (failAt == 0 || count < failAt) return false;
    if (count == failAt) {
      if (failing == CountedSeam::Failing::AndNextOfSameEntry) failedEntry = entry;
      return true;
    }
    if (failing == CountedSeam::Failing::FromThenOn) return true;
    // Compares pointers, not texts: each wrapper passes its own stored `name`, so the same entry
    // gives the same pointer. With Once, `failedEntry` stays null and nothing matches.
    if (failedEntry != entry) return false;
    failedEntry = nullptr;
    return true;
  }
};

// Made on first use: a program may wrap the seam before its own statics exist.
State& Current() {
  static State state;
  return state;
}

// Null gets a text of its own, as a std::string must not be built from a null pointer.
std::string Text(const char* s) { return s ? s : "(null)"; }
std::string Text(const wchar_t* s) {
  bool exact;
  return s ? ToAnsi(s, exact) : "(null)";
}
// What an argument shows: texts given to the system and numbers; a buffer or
// a structure that the call fills shows as "".
template <typename T>
std::string Text(T value) {
  // BOOL is an int, so a result of TRUE is logged as "1" and FALSE as "0".
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return std::to_string(value);
  } else if constexpr (std::is_same_v<T, HANDLE> || std::is_same_v<T, HKEY> ||
                       std::is_same_v<T, HWND>) {
    std::ostringstream out;
    out << value;
    return out.str();
  } else {
    return "";
  }
}
// The argument's type decides: a const text is input and is read, a writable one is output.
// Arguments are logged before the call, when such a buffer may hold no terminated text yet.
std::string Text(char*) { return ""; }
std::string Text(wchar_t*) { return ""; }

// Left undefined, so that only members matching the specialization below compile. Each member
// pointer makes a type of its own, and with it a separate set of the static fields.
template <auto Member>
struct Wrapped;

// One wrapper for every entry: `failure` is what the entry returns when the real
// call fails, with `error` as the thread's last error.
template <typename R, typename... A, R (WINAPI* SystemApi::*Member)(A...)>
struct Wrapped<Member> {
  // Static, since Call must have the plain signature of the entry and so gets no object to find
  // its data in.
  static inline R(WINAPI* real)(A...) = nullptr;
  static inline const char* name = nullptr;
  static inline R failure{};
  static inline DWORD error = 0;
  // What the real call leaves behind when it fails part-way.
  static inline void (*leftBehind)(A...) = nullptr;

  static R WINAPI Call(A... args) {
    State& state = Current();
    if (!state.counting) return real(args...);
    ++state.count;
    // Runs after the count is raised and before FailsNow is asked, so a hook that calls
    // FailAt(Count()) makes this very call fail.
    if (state.beforeCall) state.beforeCall(name);
    // Logged before the call is made, with an empty result that is filled in below. The braces
    // evaluate from left to right, so FailsNow comes after the texts of the arguments.
    state.log.push_back({name, {Text(args)...}, "", state.FailsNow(name)});
    R result;
    // The real function is not called for a failure: nothing is moved or deleted, and a handle to
    // be closed stays open.
    if (state.log.back().failed) {
      if (leftBehind) leftBehind(args...);
      // Set after `leftBehind`, whose own system calls change the last error.
      SetLastError(error);
      result = failure;
    } else {
      result = real(args...);
    }
    // Making the text of the result may change the last error, so it is kept and put back: the
    // caller must see the one that belongs to the call.
    const DWORD lastError = GetLastError();
    state.log.back().result = Text(result);
    SetLastError(lastError);
    return result;
  }

  // `real` is read before the entry is replaced, or Call would call itself without end. The same
  // would follow from a second install on top of the first, so only one CountedSeam may exist at a
  // time.
  static void Install(const char* entry, R failureValue, DWORD errorCode) {
    name = entry;
    failure = failureValue;
    error = errorCode;
    real = Sys().*Member;
    Sys().*Member = Call;
  }
};

// A copy that runs out of room leaves the part that fitted: the first half.
void HalfCopy(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  // Calls the system directly and not through Sys(), so that these steps are neither counted nor
  // made to fail.
  HANDLE in = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return;
  // CREATE_NEW leaves an existing target as it is, just as CopyFile does when told to fail if it
  // exists.
  HANDLE out = CreateFileA(to, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                           0, nullptr);
  if (out != INVALID_HANDLE_VALUE) {
    char buffer[4096];
    DWORD n = 0, written = 0;
    // One read of up to 4096 bytes: a source of 1000 bytes leaves 500, and one of 4096 or more
    // leaves 2048.
    if (::ReadFile(in, buffer, sizeof(buffer), &n, nullptr))
      WriteFile(out, buffer, n / 2, &written, nullptr);
    CloseHandle(out);
  }
  CloseHandle(in);
}

}  // namespace

// The clock, the last error, the display's resolution and the DLL search of
// start-up are no call points: they do not fail, or are done before any run.
CountedSeam::CountedSeam() {
  Current() = State();
  Wrapped<&SystemApi::FindFirstFile>::Install("FindFirstFile", INVALID_HANDLE_VALUE,
                                              ERROR_ACCESS_DENIED);
  // Not ERROR_NO_MORE_FILES, which would look like the normal end of a listing.
  Wrapped<&SystemApi::FindNextFile>::Install("FindNextFile", FALSE, ERROR_NETNAME_DELETED);
  Wrapped<&SystemApi::FindClose>::Install("FindClose", FALSE, ERROR_INVALID_HANDLE);
  Wrapped<&SystemApi::CopyFile>::Install("CopyFile", FALSE, ERROR_DISK_FULL);
  Wrapped<& SystemApi::CopyFile>::leftBehind = HalfCopy;
  Wrapped<&SystemApi::MoveFileEx>::Install("MoveFileEx", FALSE, ERROR_SHARING_VIOLATION);
  Wrapped<&SystemApi::DeleteFile>::Install("DeleteFile", FALSE, ERROR_ACCESS_DENIED);
  Wrapped<&SystemApi::GetFileAttributesEx>::Install("GetFileAttributesEx", FALSE,
                                                    ERROR_PATH_NOT_FOUND);
  Wrapped<&SystemApi::SetFileAttributes>::Install("SetFileAttributes", FALSE, ERROR_ACCESS_DENIED);
  Wrapped<&SystemApi::CreateFile>::Install("CreateFile", INVALID_HANDLE_VALUE,
                                           ERROR_SHARING_VIOLATION);
  Wrapped<&SystemApi::FlushFileBuffers>::Install("FlushFileBuffers", FALSE, ERROR_IO_DEVICE);
  Wrapped<&SystemApi::ReadFile>::Install("ReadFile", FALSE, ERROR_CRC);
  Wrapped<&SystemApi::GetFileInformationByHandle>::Install("GetFileInformationByHandle", FALSE,
                                                           ERROR_IO_DEVICE);
  Wrapped<&SystemApi::SetCurrentDirectory>::Install("SetCurrentDirectory", FALSE,
                                                    ERROR_PATH_NOT_FOUND);
  // For the entries that return a length, 0 is the failure.
  Wrapped<&SystemApi::GetCurrentDirectory>::Install("GetCurrentDirectory", DWORD{0},
                                                    ERROR_ACCESS_DENIED);
  Wrapped<&SystemApi::GetSystemDirectory>::Install("GetSystemDirectory", UINT{0},
                                                   ERROR_ACCESS_DENIED);
  // As on 32-bit Windows, which has no 32-bit folder apart.
  Wrapped<&SystemApi::GetSystemWow64Directory>::Install("GetSystemWow64Directory", UINT{0},
                                                        ERROR_CALL_NOT_IMPLEMENTED);
  Wrapped<&SystemApi::GetShortPathName>::Install("GetShortPathName", DWORD{0},
                                                 ERROR_PATH_NOT_FOUND);
  Wrapped<&SystemApi::GetLogicalDrives>::Install("GetLogicalDrives", DWORD{0}, ERROR_ACCESS_DENIED);
  // A drive that went away has no root folder.
  Wrapped<&SystemApi::GetDriveType>::Install("GetDriveType", UINT{DRIVE_NO_ROOT_DIR},
                                             ERROR_PATH_NOT_FOUND);
  Wrapped<&SystemApi::GetVolumeInformation>::Install("GetVolumeInformation", FALSE,
                                                     ERROR_NOT_READY);
  // Returns its error rather than setting it.
  Wrapped<&SystemApi::WNetGetConnection>::Install("WNetGetConnection", DWORD{ERROR_NOT_CONNECTED},
                                                  ERROR_NOT_CONNECTED);
  Wrapped<&SystemApi::GetModuleFileName>::Install("GetModuleFileName", DWORD{0},
                                                  ERROR_ACCESS_DENIED);
  Wrapped<&SystemApi::LoadLibraryEx>::Install("LoadLibraryEx", HMODULE{nullptr},
                                              ERROR_MOD_NOT_FOUND);
  // The registry's calls return their error.
  Wrapped<&SystemApi::RegOpenKeyEx>::Install("RegOpenKeyEx", LONG{ERROR_ACCESS_DENIED},
                                             ERROR_ACCESS_DENIED);
  Wrapped<&SystemApi::RegCloseKey>::Install("RegCloseKey", LONG{ERROR_INVALID_HANDLE},
                                            ERROR_INVALID_HANDLE);
  Wrapped<&SystemApi::RegQueryValueEx>::Install("RegQueryValueEx", LONG{ERROR_ACCESS_DENIED},
                                                ERROR_ACCESS_DENIED);
  // Not ERROR_NO_MORE_ITEMS, so that the failure differs from the normal end of the values.
  Wrapped<&SystemApi::RegEnumValue>::Install("RegEnumValue", LONG{ERROR_KEY_DELETED},
                                             ERROR_KEY_DELETED);
  Wrapped<&SystemApi::RegSetValueEx>::Install("RegSetValueEx", LONG{ERROR_ACCESS_DENIED},
                                              ERROR_ACCESS_DENIED);
  Wrapped<&SystemApi::RegDeleteValue>::Install("RegDeleteValue", LONG{ERROR_ACCESS_DENIED},
                                               ERROR_ACCESS_DENIED);
  Wrapped<&SystemApi::CreateToolhelp32Snapshot>::Install(
      "CreateToolhelp32Snapshot", INVALID_HANDLE_VALUE, ERROR_NOT_ENOUGH_MEMORY);
  // Here the error is the one that also ends a process list, so a caller sees a list that is empty
  // or stops early.
  Wrapped<&SystemApi::Process32First>::Install("Process32First", FALSE, ERROR_NO_MORE_FILES);
  Wrapped<&SystemApi::Process32Next>::Install("Process32Next", FALSE, ERROR_NO_MORE_FILES);
  Wrapped<&SystemApi::Module32First>::Install("Module32First", FALSE, ERROR_PARTIAL_COPY);
  // Fails with null, unlike CreateFile and the snapshot, whose failure is INVALID_HANDLE_VALUE.
  Wrapped<&SystemApi::OpenProcess>::Install("OpenProcess", HANDLE{nullptr}, ERROR_ACCESS_DENIED);
  // Missing before Vista: then it stays missing.
  if (Sys().QueryFullProcessImageName)
    Wrapped<&SystemApi::QueryFullProcessImageName>::Install("QueryFullProcessImageName", FALSE,
                                                            ERROR_ACCESS_DENIED);
  // Null is also the plain answer when there is no shell window, hence no error with it.
  Wrapped<&SystemApi::GetShellWindow>::Install("GetShellWindow", HWND{nullptr}, ERROR_SUCCESS);
  Wrapped<&SystemApi::GetWindowThreadProcessId>::Install("GetWindowThreadProcessId", DWORD{0},
                                                         ERROR_INVALID_WINDOW_HANDLE);
  Wrapped<&SystemApi::OpenProcessToken>::Install("OpenProcessToken", FALSE, ERROR_ACCESS_DENIED);
  Wrapped<&SystemApi::GetTokenInformation>::Install("GetTokenInformation", FALSE,
                                                    ERROR_ACCESS_DENIED);
}

// Runs before `saved_` is destroyed: with counting off, a wrapper still in place only passes calls
// on.
CountedSeam::~CountedSeam() { Current() = State(); }

// The hook of BeforeEachCall stays set. The log is cleared in place, so a reference from Log()
// then shows the new run.
void CountedSeam::Restart(size_t k, Failing failing) {
  State& state = Current();
  state.counting = true;
  state.count = 0;
  state.log.clear();
  FailAt(k, failing);
}

// With 5 calls counted, FailAt(3) under Once fails nothing more, as call 3 is past, while
// FromThenOn fails call 6 and all after it.
void CountedSeam::FailAt(size_t k, Failing failing) {
  State& state = Current();
  state.failAt = k;
  state.failing = failing;
  state.failedEntry = nullptr;
}

// The count and the log stay readable, so a test can stop first and then check.
void CountedSeam::Stop() { Current().counting = false; }

size_t CountedSeam::Count() const { return Current().count; }

// The live log, not a copy: later counted calls add to it and may move its elements, and it is
// emptied with the seam.
const std::vector<SeamCall>& CountedSeam::Log() const { return Current().log; }

// In the order of the calls; an entry that failed twice is listed twice.
std::vector<std::string> CountedSeam::FailedEntries() const {
  std::vector<std::string> entries;
  for (const SeamCall& call : Current().log)
    if (call.failed) entries.push_back(call.entry);
  return entries;
}

// A plain function pointer, so a lambda given here cannot capture; null removes the hook.
void CountedSeam::BeforeEachCall(void (*beforeCall)(const char* entry)) {
  Current().beforeCall = beforeCall;
}

// For example: DeleteFile(C:\a.txt) = 0 (made to fail).
std::string Describe(const SeamCall& call) {
  std::string text = std::string(call.entry) + "(";
  for (size_t i = 0; i < call.args.size(); ++i) text += (i ? ", " : "") + call.args[i];
  return text + ") = " + call.result + (call.failed ? " (made to fail)" : "");
}
