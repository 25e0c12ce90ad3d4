#include "files/samefile.h"

#include "files/sysapi.h"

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
