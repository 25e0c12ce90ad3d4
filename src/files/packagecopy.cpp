#include "files/packagecopy.h"

#include <algorithm>
#include <cctype>

#include "base/strutils.h"
#include "files/filesearch.h"
#include "files/sysapi.h"

namespace {

const char kTemporaryPrefix[] = "~vardex";
const char kTemporarySuffix[] = ".tmp";

DWORD LastError() {
  const DWORD code = Sys().GetLastError();
  return code ? code : ERROR_GEN_FAILURE;
}

// The temporary copy's path beside `target`. One name per process: no other
// running copy ever has it, so a file of that name is this process's own or
// one that an ended process of the same id left behind.
std::string TemporaryCopyPath(const std::string& target) {
  const size_t sep = LastSeparator(target);
  char name[32];
  wsprintfA(name, "%s%lX%s", kTemporaryPrefix, GetCurrentProcessId(), kTemporarySuffix);
  return target.substr(0, sep == std::string::npos ? 0 : sep + 1) + name;
}

// A copy of a read-only package is read-only too, and cannot be deleted so.
void RemoveTemporaryCopy(const std::string& path) {
  if (Sys().DeleteFile(path.c_str())) return;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (Sys().GetFileAttributesEx(path.c_str(), GetFileExInfoStandard, &data) &&
      (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) &&
      Sys().SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_NORMAL))
    Sys().DeleteFile(path.c_str());
}

// Fails if `target` exists: the temporary copy never overwrites anything.
DWORD CopyToNewFile(const std::string& source, const std::string& target) {
  return Sys().CopyFile(source.c_str(), target.c_str(), TRUE) ? 0 : LastError();
}

DWORD FileSize(const std::string& path, ULONGLONG& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Sys().GetFileAttributesEx(path.c_str(), GetFileExInfoStandard, &data)) return LastError();
  size = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return 0;
}

// A full volume can end a copy short and still have it reported as done.
DWORD CheckWhole(const std::string& source, const std::string& copy) {
  ULONGLONG expected = 0, actual = 0;
  if (const DWORD error = FileSize(source, expected)) return error;
  if (const DWORD error = FileSize(copy, actual)) return error;
  return actual == expected ? 0 : kErrorCopyNotWhole;
}

// The copy's data reaches the disk before its name replaces the package's:
// a power cut after the rename must not leave the name on blocks that were
// never written. Flushing needs a handle that may write, so a read-only copy
// loses that attribute for the moment. The same handle reads what the
// package says of itself, and whether it fits the folder, from the copy.
DWORD CheckAndFlush(const std::string& path, Machine fits, PackageInfo* info) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Sys().GetFileAttributesEx(path.c_str(), GetFileExInfoStandard, &data)) return LastError();
  const bool readOnly = data.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
  if (readOnly &&
      !Sys().SetFileAttributes(path.c_str(), data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY))
    return LastError();
  DWORD error = 0;
  const bool reads = info || fits != Machine::Unknown;
  const HANDLE h =
      Sys().CreateFile(path.c_str(), reads ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE,
                       FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = LastError();
  } else {
    if (reads) {
      const PackageInfo read = ReadPackageInfo(h, error);
      if (!error && fits != Machine::Unknown && read.machine != Machine::Unknown &&
          read.machine != fits)
        error = kErrorOtherMachine;
      if (info) *info = read;
    }
    if (!error && !Sys().FlushFileBuffers(h)) error = LastError();
    CloseHandle(h);
  }
  if (readOnly && !Sys().SetFileAttributes(path.c_str(), data.dwFileAttributes) && !error)
    error = LastError();
  return error;
}

// The rename refuses a file in use with "access denied", where a copy onto
// it said "sharing violation"; the user is told what it is, as before.
DWORD ReplaceError(const std::string& target, DWORD code) {
  if (code != ERROR_ACCESS_DENIED) return code;
  const HANDLE h =
      Sys().CreateFile(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return code;
  }
  return Sys().GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : code;
}

}  // namespace

// The rename keeps what the copy gave the new file: the attributes and the
// last write time of the original, as CopyFile gives them to a file it
// creates. (ReplaceFile would carry over the old file's attributes instead,
// and fails where no old file is.)
DWORD CopyFileReplacing(const std::string& source, const std::string& target, Machine fits,
                        PackageInfo* info) {
  const std::string temporary = TemporaryCopyPath(target);
  DWORD error = CopyToNewFile(source, temporary);
  if (!error) error = CheckWhole(source, temporary);
  if (!error) error = CheckAndFlush(temporary, fits, info);
  if (!error && !Sys().MoveFileEx(temporary.c_str(), target.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = ReplaceError(target, LastError());
  if (error) RemoveTemporaryCopy(temporary);
  return error;
}

bool IsTemporaryCopyName(const std::string& name) {
  const size_t prefix = sizeof(kTemporaryPrefix) - 1, suffix = sizeof(kTemporarySuffix) - 1;
  if (name.size() <= prefix + suffix || name.size() > prefix + 8 + suffix) return false;
  return AsciiSameText(name.substr(0, prefix).c_str(), kTemporaryPrefix) &&
         AsciiSameText(name.substr(name.size() - suffix).c_str(), kTemporarySuffix) &&
         std::all_of(name.begin() + prefix, name.end() - suffix,
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

void RemoveLeftoverCopies(const std::string& folder) {
  TFileSearch search;
  const std::string pattern = std::string(kTemporaryPrefix) + "*" + kTemporarySuffix;
  // Files only: the copies are never hidden, system or folders.
  if (!search.First(JoinPath(folder, pattern), 0)) return;
  do {
    if (search.NameExact() && IsTemporaryCopyName(search.Name()))
      RemoveTemporaryCopy(JoinPath(folder, search.Name()));
  } while (search.Next());
}
