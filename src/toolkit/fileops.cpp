#include "toolkit/fileops.h"

#include "toolkit/dirrules.h"
#include "toolkit/exceptions.h"
#include "toolkit/filesearch.h"
#include "toolkit/strutils.h"
#include "toolkit/sysapi.h"

namespace {

// A file opened for no access at all: that reads the identity even of a file
// that another process holds without sharing.
class IdentityHandle {
 public:
  explicit IdentityHandle(const std::string& path)
      : h_(Sys().CreateFile(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
  ~IdentityHandle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  IdentityHandle(const IdentityHandle&) = delete;
  IdentityHandle& operator=(const IdentityHandle&) = delete;
  HANDLE Get() const { return h_; }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

// The file's index on its volume, read alone. The full identity also reads
// the volume's serial number, which is slow (under Wine a round trip to the
// mount manager, costlier than the copy itself), and is only worth reading
// when two indexes agree.
bool FileIndex(HANDLE h, LONGLONG& index) {
  struct IoStatus {
    void* status;
    ULONG_PTR information;
  };
  using Query = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
  static const Query query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
  constexpr int kFileInternalInformation = 6;
  IoStatus io;
  return query && query(h, &io, &index, sizeof(index), kFileInternalInformation) >= 0;
}

// The last component of the short form of a full path, in the code page; ""
// when the system gives none, or gives the long name back (a volume without
// short names), so that the code page still cannot spell it.
std::string ShortLastComponent(const std::wstring& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD n = Sys().GetShortPathName(path.c_str(), &buffer[0], static_cast<DWORD>(buffer.size()));
  if (n >= buffer.size()) {  // the size it needs, with the final NUL
    buffer.assign(n, L'\0');
    n = Sys().GetShortPathName(path.c_str(), &buffer[0], static_cast<DWORD>(buffer.size()));
    if (n >= buffer.size()) n = 0;
  }
  buffer.resize(n);
  const size_t sep = buffer.find_last_of(L"\\/");
  bool exact = false;
  const std::string name =
      ToAnsi(buffer.c_str() + (sep == std::wstring::npos ? 0 : sep + 1), exact);
  return exact ? name : std::string();
}

}  // namespace

std::wstring WidePath(const std::string& path) {
  const int size = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(size > 0 ? static_cast<size_t>(size) : 1, L'\0');
  if (size > 0) MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], size);
  wide.resize(size > 0 ? static_cast<size_t>(size) - 1 : 0);
  return wide;
}

std::string AnsiPath(const std::wstring& path) {
  bool exact = false;
  std::string ansi = ToAnsi(path.c_str(), exact);
  if (exact) return ansi;
  ansi.clear();
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    std::string part = ToAnsi(path.substr(start, end - start).c_str(), exact);
    if (!exact) part = ShortLastComponent(path.substr(0, end));
    if (part.empty()) return "";
    ansi += part;
    if (end < path.size()) ansi += '\\';
    start = end + 1;
  }
  return ansi;
}

std::string ShortName(const std::string& folder, const wchar_t* name) {
  return ShortLastComponent(WidePath(EndsInBackslash(folder) ? folder : folder + "\\") + name);
}

bool SameFile(const std::string& a, const std::string& b) {
  const IdentityHandle x(a);
  if (!x.Valid()) return false;
  const IdentityHandle y(b);
  if (!y.Valid()) return false;
  LONGLONG ix, iy;
  if (FileIndex(x.Get(), ix) && FileIndex(y.Get(), iy) && ix != iy) return false;
  BY_HANDLE_FILE_INFORMATION p, q;
  return Sys().GetFileInformationByHandle(x.Get(), &p) &&
         Sys().GetFileInformationByHandle(y.Get(), &q) &&
         p.dwVolumeSerialNumber == q.dwVolumeSerialNumber && p.nFileIndexHigh == q.nFileIndexHigh &&
         p.nFileIndexLow == q.nFileIndexLow;
}

DWORD CopyFileReplacing(const std::string& source, const std::string& target) {
  if (Sys().CopyFile(source.c_str(), target.c_str(), FALSE)) return 0;
  const DWORD code = Sys().GetLastError();
  return code ? code : ERROR_GEN_FAILURE;
}

std::string SystemErrorText(DWORD code) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = n ? std::string(text, n) : "Error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
    result.pop_back();
  return result;
}

std::string CurrentDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD n = Sys().GetCurrentDirectory(static_cast<DWORD>(buffer.size()), &buffer[0]);
  if (n >= buffer.size()) {  // the size it needs, with the final NUL
    buffer.assign(n, L'\0');
    n = Sys().GetCurrentDirectory(static_cast<DWORD>(buffer.size()), &buffer[0]);
    if (n >= buffer.size()) n = 0;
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
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const BOOL ok = Sys().GetVolumeInformation(VolumeRoot(path).c_str(), nullptr, 0, nullptr, nullptr,
                                             &flags, nullptr, 0);
  SetErrorMode(oldMode);
  return ok ? flags : FILE_CASE_PRESERVED_NAMES;
}
