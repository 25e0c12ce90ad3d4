#include "toolkit/fileops.h"

#include "toolkit/dirrules.h"
#include "toolkit/exceptions.h"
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

}  // namespace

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
  std::string buffer(MAX_PATH, '\0');
  DWORD n = Sys().GetCurrentDirectory(static_cast<DWORD>(buffer.size()), &buffer[0]);
  if (n >= buffer.size()) {  // the size it needs, with the final NUL
    buffer.assign(n, '\0');
    n = Sys().GetCurrentDirectory(static_cast<DWORD>(buffer.size()), &buffer[0]);
    if (n >= buffer.size()) n = 0;
  }
  buffer.resize(n);
  return buffer;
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
