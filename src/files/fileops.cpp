/*
 * Reads and sets the process's current directory, reads volume flags and words error codes, with
 * the directory and volume calls going through Sys(). Each function reports failure in its own
 * way: CurrentDirectory by an empty string and a code, ChangeDirectory by an exception,
 * VolumeFlags by a default value.
 */
#include "files/fileops.h"

#include "base/exceptions.h"
#include "files/dirrules.h"
#include "files/names.h"
#include "files/packagecopy.h"
#include "files/sysapi.h"

std::string SystemErrorText(DWORD code) {
  if (code == kErrorCopyNotWhole)
    return "The copy did not come out whole: its size differs from the original's.";
  char* text = nullptr;
  // The system allocates the text, so it is copied and then freed with LocalFree. Inserts are
  // ignored because no arguments are passed for them.
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = n ? std::string(text, n) : "Error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!result.empty() &&
         (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
    result.pop_back();
  return result;
}

std::string CurrentDirectory(DWORD* error) {
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD n = Sys().GetCurrentDirectory(static_cast<DWORD>(buffer.size()), &buffer[0]);
  if (n >= buffer.size()) {  // the size it needs, with the final NUL
    buffer.assign(n, L'\0');
    n = Sys().GetCurrentDirectory(static_cast<DWORD>(buffer.size()), &buffer[0]);
    // The directory can change to a longer one between the two calls; that counts as a failure.
    if (n >= buffer.size()) {
      n = 0;
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
    }
  }
  if (n == 0 && error) {
    // A failure never leaves 0 in `error`; on success `error` is not written.
    const DWORD code = Sys().GetLastError();
    *error = code ? code : ERROR_GEN_FAILURE;
  }
  buffer.resize(n);
  const std::string path = AnsiPath(buffer);
  if (!path.empty() || buffer.empty()) return path;
  bool exact = false;
  return ToAnsi(buffer.c_str(), exact);
}

void ChangeDirectory(const std::string& path) {
  if (!Sys().SetCurrentDirectory(path.c_str())) throw EInOutError(Sys().GetLastError());
}

DWORD VolumeFlags(const std::string& path) {
  DWORD flags = 0;
  // The error mode belongs to the whole process, so the old one is put back right after the call.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const BOOL ok = Sys().GetVolumeInformation(WidePath(VolumeRoot(path)).c_str(), nullptr, 0,
                                             nullptr, nullptr, &flags, nullptr, 0);
  SetErrorMode(oldMode);
  return ok ? flags : FILE_CASE_PRESERVED_NAMES;
}
