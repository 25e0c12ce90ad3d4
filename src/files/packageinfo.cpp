#include "files/packageinfo.h"

#include <cstring>
#include <vector>

#include "files/names.h"
#include "files/samefile.h"
#include "files/sysapi.h"

namespace {

// The most sections that an image may have for its resources to be looked
// for: Windows XP's loader takes no more either.
constexpr WORD kMaxSections = 96;
// The most of a description that is read, in characters.
constexpr DWORD kMaxDescription = 1024;
constexpr WORD kRcData = 10;  // RT_RCDATA
constexpr DWORD kSubdirectory = 0x80000000;
constexpr DWORD kNamed = 0x80000000;

// A number of the image, little-endian as x86 and x64 keep them, at any
// alignment.
template <typename T>
T Get(const unsigned char* p) {
  T value;
  std::memcpy(&value, p, sizeof(value));
  return value;
}

struct Section {
  DWORD address;  // relative to the image's base
  DWORD rawSize;
  DWORD rawOffset;
};

struct Entry {
  DWORD name;    // an id, or kNamed and the offset of the name
  DWORD offset;  // kSubdirectory and a directory's offset, or a data entry's
};

// The resource tree of one image: its directories and names lie at offsets
// from `base`, its data at addresses relative to the image's base; both are
// found in the file through the section table.
class ResourceTree {
 public:
  ResourceTree(const ReadAt& read, std::vector<Section> sections, DWORD base)
      : read_(read), sections_(std::move(sections)), base_(base) {}

  // The data of the first language of the RCDATA resource `name` (11
  // capitals, as compilers store the names), at most `most` bytes of it.
  bool RcData(const char* name, DWORD most, std::vector<unsigned char>& data) const {
    std::vector<Entry> named, ids;
    if (!Directory(0, named, ids)) return false;
    const Entry* type = nullptr;
    for (const Entry& e : ids)
      if (e.name == kRcData) type = &e;
    if (!type || !(type->offset & kSubdirectory)) return false;
    if (!Directory(type->offset & ~kSubdirectory, named, ids)) return false;
    const Entry* resource = FindNamed(named, name);
    if (!resource || !(resource->offset & kSubdirectory)) return false;
    if (!Directory(resource->offset & ~kSubdirectory, named, ids)) return false;
    const Entry* language = !named.empty() ? &named.front() : !ids.empty() ? &ids.front() : nullptr;
    if (!language || (language->offset & kSubdirectory)) return false;
    unsigned char entry[16];
    if (!ReadTree(language->offset, entry, sizeof(entry))) return false;
    const DWORD size = Get<DWORD>(entry + 4);
    data.resize(size < most ? size : most);
    return ReadAddress(Get<DWORD>(entry), data.data(), static_cast<DWORD>(data.size()));
  }

 private:
  bool ReadAddress(DWORD address, void* buffer, DWORD size) const {
    if (size == 0) return true;
    for (const Section& s : sections_) {
      if (address < s.address) continue;
      const ULONGLONG into = ULONGLONG(address) - s.address;
      if (into + size > s.rawSize) continue;
      return read_(ULONGLONG(s.rawOffset) + into, buffer, size);
    }
    return false;
  }

  bool ReadTree(DWORD offset, void* buffer, DWORD size) const {
    const ULONGLONG address = ULONGLONG(base_) + offset;
    return address <= 0xFFFFFFFF && ReadAddress(static_cast<DWORD>(address), buffer, size);
  }

  // A directory's entries, named ones first as they are stored.
  bool Directory(DWORD offset, std::vector<Entry>& named, std::vector<Entry>& ids) const {
    unsigned char head[16];
    if (!ReadTree(offset, head, sizeof(head))) return false;
    const DWORD namedCount = Get<WORD>(head + 12), idCount = Get<WORD>(head + 14);
    std::vector<unsigned char> raw((namedCount + idCount) * 8);
    if (!ReadTree(offset + 16, raw.data(), static_cast<DWORD>(raw.size()))) return false;
    named.clear();
    ids.clear();
    for (DWORD i = 0; i < namedCount + idCount; ++i)
      (i < namedCount ? named : ids)
          .push_back({Get<DWORD>(&raw[i * 8]), Get<DWORD>(&raw[i * 8 + 4])});
    return true;
  }

  // Named entries are sorted by name, and the system's own search halves
  // them as this one does: a name out of order is not found there either.
  const Entry* FindNamed(const std::vector<Entry>& named, const char* key) const {
    size_t low = 0, high = named.size();
    while (low < high) {
      const size_t middle = low + (high - low) / 2;
      const int order = CompareName(named[middle].name, key);
      if (order == 0) return &named[middle];
      if (order == 2) return nullptr;  // unreadable
      if (order < 0)
        low = middle + 1;
      else
        high = middle;
    }
    return nullptr;
  }

  // The order of the name at `name` against `key`: -1, 0 or 1; 2 when it
  // cannot be read.
  int CompareName(DWORD name, const char* key) const {
    if (!(name & kNamed)) return 2;
    const DWORD at = name & ~kNamed;
    WORD length;
    if (!ReadTree(at, &length, sizeof(length))) return 2;
    const size_t keyLength = std::strlen(key);
    const size_t n = length < keyLength ? length : keyLength;
    wchar_t text[16];
    if (!ReadTree(at + 2, text, static_cast<DWORD>(n * 2))) return 2;
    for (size_t i = 0; i < n; ++i) {
      wchar_t c = text[i];
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
      if (c != static_cast<unsigned char>(key[i]))
        return c < static_cast<unsigned char>(key[i]) ? -1 : 1;
    }
    return length == keyLength ? 0 : length < keyLength ? -1 : 1;
  }

  const ReadAt& read_;
  std::vector<Section> sections_;
  DWORD base_;
};

}  // namespace

PackageInfo ReadPackageInfo(const ReadAt& read) {
  PackageInfo info;
  unsigned char dos[64];
  if (!read(0, dos, sizeof(dos)) || dos[0] != 'M' || dos[1] != 'Z') return info;
  const ULONGLONG pe = Get<DWORD>(dos + 0x3C);
  unsigned char head[24];  // the signature and the file header
  if (!read(pe, head, sizeof(head)) || std::memcmp(head, "PE\0\0", 4) != 0) return info;
  switch (Get<WORD>(head + 4)) {
    case IMAGE_FILE_MACHINE_I386:
      info.machine = Machine::X86;
      break;
    case IMAGE_FILE_MACHINE_AMD64:
      info.machine = Machine::X64;
      break;
    default:
      return info;
  }

  // The resource directory's address, from the optional header of either kind.
  const WORD sectionCount = Get<WORD>(head + 6), optionalSize = Get<WORD>(head + 20);
  const ULONGLONG optional = pe + sizeof(head);
  WORD magic;
  if (optionalSize < 2 || !read(optional, &magic, sizeof(magic))) return info;
  const DWORD countAt = magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC   ? 92
                        : magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC ? 108
                                                                 : 0;
  if (countAt == 0 || optionalSize < countAt + 4 + 3 * 8) return info;
  unsigned char directories[4 + 3 * 8];  // the count, then export, import, resource
  if (!read(optional + countAt, directories, sizeof(directories))) return info;
  const DWORD resources = Get<DWORD>(directories + 4 + 2 * 8);
  if (Get<DWORD>(directories) <= IMAGE_DIRECTORY_ENTRY_RESOURCE || resources == 0) return info;

  if (sectionCount > kMaxSections) return info;
  std::vector<unsigned char> table(sectionCount * size_t{40});
  if (!table.empty() &&
      !read(optional + optionalSize, table.data(), static_cast<DWORD>(table.size())))
    return info;
  std::vector<Section> sections;
  for (WORD i = 0; i < sectionCount; ++i) {
    const unsigned char* s = &table[i * size_t{40}];
    sections.push_back({Get<DWORD>(s + 12), Get<DWORD>(s + 16), Get<DWORD>(s + 20)});
  }
  const ResourceTree tree(read, std::move(sections), resources);

  std::vector<unsigned char> data;
  if (tree.RcData("PACKAGEINFO", 4, data) && data.size() == 4) {
    info.hasFlags = true;
    info.flags = Get<DWORD>(data.data());
  }
  if (tree.RcData("DESCRIPTION", kMaxDescription * 2, data)) {
    std::wstring text;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
      const wchar_t c = Get<wchar_t>(&data[i]);
      if (c == L'\0') break;
      text += c;
    }
    bool exact;
    info.description = ToAnsi(text.c_str(), exact);
  }
  return info;
}

PackageInfo ReadPackageInfo(HANDLE file, DWORD& error) {
  error = 0;
  // The reader asks for many small pieces, and each read of the system is
  // costly (under Wine a round trip to its server): one read of a window
  // serves all of them that it holds. The headers lie together at the
  // start, the resource directories together in their section.
  constexpr DWORD kWindow = 16384;
  std::vector<unsigned char> window;
  ULONGLONG start = 0;
  const auto holds = [&](ULONGLONG offset, DWORD size) {
    return offset >= start && offset - start <= window.size() &&
           size <= window.size() - (offset - start);
  };
  return ReadPackageInfo([&](ULONGLONG offset, void* buffer, DWORD size) {
    if (error) return false;
    if (!holds(offset, size)) {
      const ULONGLONG at = offset & ~ULONGLONG{4095};
      const DWORD before = static_cast<DWORD>(offset - at);
      window.resize(size > kWindow - before ? size + before : kWindow);
      OVERLAPPED position = {};
      position.Offset = static_cast<DWORD>(at);
      position.OffsetHigh = static_cast<DWORD>(at >> 32);
      DWORD read = 0;
      const BOOL ok =
          Sys().ReadFile(file, window.data(), static_cast<DWORD>(window.size()), &read, &position);
      window.resize(ok ? read : 0);
      start = at;
      if (!ok) {
        const DWORD code = Sys().GetLastError();
        if (code != ERROR_HANDLE_EOF) error = code ? code : ERROR_READ_FAULT;
        return false;
      }
      if (!holds(offset, size)) return false;
    }
    std::memcpy(buffer, window.data() + (offset - start), size);
    return true;
  });
}

Machine FolderMachine(const std::string& folder) {
  wchar_t buffer[MAX_PATH];
  const auto names = [&](UINT length) {
    return length > 0 && length < MAX_PATH && SameFile(folder, AnsiPath(buffer));
  };
  if (names(Sys().GetSystemDirectory(buffer, MAX_PATH))) return kOwnMachine;
  if (names(Sys().GetSystemWow64Directory(buffer, MAX_PATH))) return Machine::X86;
  return Machine::Unknown;
}
