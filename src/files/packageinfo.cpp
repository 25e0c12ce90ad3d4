#include "files/packageinfo.h"

#include <algorithm>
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
// The most import descriptors that are read, and the longest module name, in
// characters: a package needs a few run-time packages, a file name has at
// most 255 characters.
constexpr DWORD kMaxImports = 256;
constexpr DWORD kMaxImportName = 255;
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

// Where the addresses of an image (relative to its base) lie in the file: in
// the data of a section that holds them, as the section table says.
class AddressMap {
 public:
  AddressMap(const ReadAt& read, std::vector<Section> sections)
      : read_(read), sections_(std::move(sections)) {}

  // `size` bytes at `address`, all from the data of one section.
  bool Read(DWORD address, void* buffer, DWORD size) const {
    if (size == 0) return true;
    for (const Section& s : sections_) {
      if (address < s.address) continue;
      const ULONGLONG into = ULONGLONG(address) - s.address;
      if (into + size > s.rawSize) continue;
      return read_(ULONGLONG(s.rawOffset) + into, buffer, size);
    }
    return false;
  }

  // The most bytes that a section's data holds from `address` on: Read takes
  // any size up to it. 0 where no section holds the address.
  DWORD Room(DWORD address) const {
    DWORD most = 0;
    for (const Section& s : sections_) {
      if (address < s.address || address - s.address >= s.rawSize) continue;
      most = std::max(most, s.rawSize - (address - s.address));
    }
    return most;
  }

 private:
  const ReadAt& read_;
  std::vector<Section> sections_;
};

// The resource tree of one image: its directories and names lie at offsets
// from `base`, its data at addresses of the image.
class ResourceTree {
 public:
  ResourceTree(const AddressMap& image, DWORD base) : image_(image), base_(base) {}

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
    return image_.Read(Get<DWORD>(entry), data.data(), static_cast<DWORD>(data.size()));
  }

 private:
  bool ReadTree(DWORD offset, void* buffer, DWORD size) const {
    const ULONGLONG address = ULONGLONG(base_) + offset;
    return address <= 0xFFFFFFFF && image_.Read(static_cast<DWORD>(address), buffer, size);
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

  const AddressMap& image_;
  DWORD base_;
};

// A module name of the import table: NUL-terminated within its bound, and
// printable ASCII. Anything else (a name in no section, cut short, empty, or
// with other bytes) is no name that a package's table holds; it is left out
// and the walk goes on, since one bad name makes the others no less true.
bool ImportName(const AddressMap& image, DWORD address, std::string& name) {
  char text[kMaxImportName + 1];
  const DWORD size = std::min<DWORD>(sizeof(text), image.Room(address));
  if (size == 0 || !image.Read(address, text, size)) return false;
  const char* end = static_cast<const char*>(std::memchr(text, '\0', size));
  if (!end || end == text) return false;
  for (const char* c = text; c < end; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || static_cast<unsigned char>(*c) > 0x7E)
      return false;
  name.assign(text, static_cast<size_t>(end - text));
  return true;
}

// The names of the import descriptors at `table`, up to the all-zero one and
// at most kMaxImports of them. A part of the table that cannot be read ends
// the walk with what was read before it.
std::vector<std::string> Imports(const AddressMap& image, DWORD table) {
  constexpr DWORD kDescriptor = 20;  // IMAGE_IMPORT_DESCRIPTOR, its name's address at 12
  constexpr DWORD kChunk = 32;       // descriptors a read
  std::vector<std::string> names;
  unsigned char chunk[kChunk * kDescriptor];
  DWORD count = 0;
  while (count < kMaxImports) {
    const ULONGLONG address = ULONGLONG(table) + ULONGLONG(count) * kDescriptor;
    if (address > 0xFFFFFFFF) break;
    const DWORD at = static_cast<DWORD>(address);
    const DWORD size =
        std::min(std::min(kChunk, kMaxImports - count), image.Room(at) / kDescriptor) * kDescriptor;
    if (size == 0 || !image.Read(at, chunk, size)) break;
    for (const unsigned char* d = chunk; d < chunk + size; d += kDescriptor, ++count) {
      if (std::all_of(d, d + kDescriptor, [](unsigned char b) { return b == 0; })) return names;
      std::string name;
      if (ImportName(image, Get<DWORD>(d + 12), name)) names.push_back(std::move(name));
    }
  }
  return names;
}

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
  const DWORD imports = Get<DWORD>(directories + 4 + 8);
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
  const AddressMap image(read, std::move(sections));
  const ResourceTree tree(image, resources);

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
  // Read last, after both resources: they lie together, the import table
  // elsewhere, and a window over the file then serves each part in turn.
  if (info.hasFlags && !(info.flags & kPackageRunOnly) && imports != 0)
    info.imports = Imports(image, imports);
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
