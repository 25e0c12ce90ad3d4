// Reading what a package says of itself: the test packages of both machines,
// broken images of every kind, and random mutations of a real one.
#include "files/packageinfo.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>
#include <string>

#include "files/sysapi.h"

namespace {

// A test package that the build made beside this program.
std::string Package(const char* machine, const char* name) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path = self;
  path = path.substr(0, path.rfind('\\')) + "\\packages\\" + machine + "\\" + name;
  std::string bytes;
  HANDLE h =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE) << path << " (made by the build)";
  if (h == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD n;
  while (::ReadFile(h, buffer, sizeof(buffer), &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(h);
  return bytes;
}

// An image in memory that ends where a page no one may read begins: a read
// past its end faults rather than going unseen. It counts what is asked of
// it, to show that the work stays bounded.
class GuardedImage {
 public:
  explicit GuardedImage(const std::string& bytes) : GuardedImage(bytes.size()) { Load(bytes); }
  // Room for images of up to `capacity` bytes, loaded one after another.
  explicit GuardedImage(size_t capacity) {
    // The capacity is rounded up to whole pages and one more page is added as the guard. With
    // pages of 4096 bytes, 5000 bytes give a span of 8192 and an allocation of 12288. A capacity
    // of 0 gives a span of 0, so the guard page is all there is.
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    const size_t page = si.dwPageSize;
    span_ = (capacity + page - 1) / page * page;
    base_ = static_cast<char*>(VirtualAlloc(nullptr, span_ + page, MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + span_, page, PAGE_NOACCESS, &old);
  }
  ~GuardedImage() { VirtualFree(base_, 0, MEM_RELEASE); }
  GuardedImage(const GuardedImage&) = delete;
  GuardedImage& operator=(const GuardedImage&) = delete;

  // Sets the image against the guard page, so its last byte is the last readable one: with a span
  // of 8192, an image of 5000 bytes starts at 3192. An image longer than the span would start
  // before the allocation. The counters start again for each image.
  void Load(const std::string& bytes) {
    size_ = bytes.size();
    data_ = base_ + span_ - size_;
    std::memcpy(data_, bytes.data(), size_);
    reads = 0;
    asked = 0;
  }

  // The limits are compared by subtraction because offset + size could wrap. For an image of 100
  // bytes, 20 bytes at 90 are refused, as only 10 are left; the first comparison keeps the
  // subtraction from going below 0. Refused requests are counted too, so a reader that keeps
  // asking in vain still shows.
  PackageInfo Read() {
    return ReadPackageInfo([this](ULONGLONG offset, void* buffer, DWORD size) {
      ++reads;
      asked += size;
      if (offset > size_ || size > size_ - offset) return false;
      std::memcpy(buffer, data_ + offset, size);
      return true;
    });
  }
  size_t reads = 0;
  ULONGLONG asked = 0;

 private:
  size_t span_, size_ = 0;
  char* base_;
  char* data_ = nullptr;
};

// Copies rather than casts, as fields may lie unaligned. A field that would run past the end reads
// as 0 instead of failing.
DWORD Dword(const std::string& b, size_t at) {
  DWORD v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, &b[at], 4);
  return v;
}
WORD Word(const std::string& b, size_t at) {
  WORD v = 0;
  if (at + 2 <= b.size()) std::memcpy(&v, &b[at], 2);
  return v;
}
void Put(std::string& b, size_t at, DWORD v) { std::memcpy(&b[at], &v, 4); }
void Put16(std::string& b, size_t at, WORD v) { std::memcpy(&b[at], &v, 2); }

// Where things are in a well-formed image, found as the loader finds them.
struct Layout {
  // Follows the headers from the DWORD at 0x3C. The signature and file header take 24 bytes; the
  // data directories start 112 bytes into a 64-bit optional header and 96 into a 32-bit one. At 8
  // bytes an entry, the import directory is the second and the resource directory the third.
  explicit Layout(const std::string& b) {
    pe = Dword(b, 0x3C);
    optional = pe + 24;
    importEntry = optional + (Word(b, optional) == 0x20B ? 112 : 96) + 8;
    resourceEntry = importEntry + 8;
    sections = optional + Word(b, pe + 20);
    // An address belongs to the section whose range, by its size in the file, holds it. With a
    // section at address 0x3000 and file offset 0x800, address 0x3010 lies at 0x810.
    const DWORD rva = Dword(b, resourceEntry);
    for (size_t s = sections; s < sections + 40 * Word(b, pe + 6); s += 40)
      if (rva >= Dword(b, s + 12) && rva < Dword(b, s + 12) + Dword(b, s + 16)) {
        resourceSection = s;
        root = Dword(b, s + 20) + (rva - Dword(b, s + 12));
      }
    // A resource directory is 16 bytes long and is followed by entries of 8 bytes, whose second
    // DWORD leads on. Its top bit marks a subdirectory and is masked off; the rest counts from the
    // root, not from the current directory.
    rcdata = root + (Dword(b, root + 16 + 4) & 0x7FFFFFFF);  // the only type
    // The named entries DESCRIPTION and PACKAGEINFO, in that order.
    description = rcdata + 16;
    packageInfo = rcdata + 24;
    language = root + (Dword(b, packageInfo + 4) & 0x7FFFFFFF);
    dataEntry = root + Dword(b, language + 16 + 4);
    tableRva = Dword(b, importEntry);
    table = Offset(b, tableRva);
    for (size_t s = sections; s < sections + 40 * Word(b, pe + 6); s += 40)
      if (tableRva >= Dword(b, s + 12) && tableRva < Dword(b, s + 12) + Dword(b, s + 16))
        importSectionEnd = Dword(b, s + 20) + Dword(b, s + 16);
  }
  // The place in the file of an address of the image.
  size_t Offset(const std::string& b, DWORD rva) const {
    for (size_t s = sections; s < sections + 40 * Word(b, pe + 6); s += 40)
      if (rva >= Dword(b, s + 12) && rva < Dword(b, s + 12) + Dword(b, s + 16))
        return Dword(b, s + 20) + (rva - Dword(b, s + 12));
    return 0;
  }
  // The field of the i-th import descriptor that holds its name's address.
  size_t NameField(size_t i) const { return table + 20 * i + 12; }
  // Places in the file, taken from the whole package and then used on the copies that get damaged.
  // Those preset to 0 stay so when no section matches.
  size_t pe, optional, importEntry, resourceEntry, sections,
      resourceSection = 0, root = 0, rcdata, description, packageInfo, language, dataEntry, table,
      importSectionEnd = 0;
  // An address in the image, not a place in the file like the others.
  DWORD tableRva;
};

// A section added at the end of the image and of the file, its data made by
// `make` from the section's address; the import directory points `table`
// bytes into it.
void AddImportSection(std::string& b, const Layout& l,
                      const std::function<std::string(DWORD rva)>& make, size_t table) {
  // The new header goes into the gap after the last one, so it moves nothing. It has to end before
  // the first section's data, or it would overwrite that.
  const WORD count = Word(b, l.pe + 6);
  const size_t header = l.sections + 40 * count;
  ASSERT_LE(header + 40, Dword(b, l.sections + 20)) << "no room for another section header";
  // The section starts at the first 4 KB boundary past the highest end of the others, whichever of
  // their two sizes is larger: an end of 0x5234 gives 0x6000.
  DWORD rva = 0;
  for (size_t s = l.sections; s < header; s += 40)
    rva = std::max(rva, Dword(b, s + 12) + std::max(Dword(b, s + 8), Dword(b, s + 16)));
  rva = (rva + 0xFFF) & ~0xFFFu;
  const std::string data = make(rva);
  // The file is padded to a multiple of 512 bytes, 0x1234 to 0x1400, before its size is taken as
  // the place of the data; that is why the data is appended last.
  b.resize((b.size() + 0x1FF) & ~size_t{0x1FF});
  std::memcpy(&b[header], ".vtest\0\0", 8);
  Put(b, header + 8, static_cast<DWORD>(data.size()));
  Put(b, header + 12, rva);
  // The size is not rounded up, so the section ends with the last byte of the data. The case whose
  // descriptors run into the section's end depends on it.
  Put(b, header + 16, static_cast<DWORD>(data.size()));
  Put(b, header + 20, static_cast<DWORD>(b.size()));
  Put(b, header + 36, IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ);
  Put16(b, l.pe + 6, count + 1);
  Put(b, l.importEntry, rva + static_cast<DWORD>(table));
  b += data;
}

// An import descriptor that names the module at `name`; `rest` fills its
// other fields.
std::string Descriptor(DWORD name, DWORD rest = 0) {
  // A descriptor has five DWORDs, the name's address at byte 12. With both arguments 0 it is the
  // all-zero one that ends a table.
  std::string d(20, '\0');
  for (size_t at : {0, 4, 8, 16}) Put(d, at, rest);
  Put(d, 12, name);
  return d;
}

// What any import list must be, however broken the table: bounded, and names
// that can be shown.
bool Sane(const std::vector<std::string>& imports) {
  // The cases below press on these limits: 300 descriptors may give 256 names, and a name of 256
  // characters gives none.
  return imports.size() <= 256 &&
         std::all_of(imports.begin(), imports.end(), [](const std::string& name) {
           return !name.empty() && name.size() <= 255 &&
                  std::all_of(name.begin(), name.end(),
                              [](char c) { return c >= 0x20 && c <= 0x7E; });
         });
}

// The resources take fewer than 100 reads; an import table at most 8 reads
// of its descriptors and one for each of at most 256 names.
constexpr size_t kMostReads = 100 + 8 + 256;

using Names = std::vector<std::string>;

// The imports of the design packages in the order written, none read for
// the run-only ones.
TEST(PackageInfo, TestPackagesOfBothMachines) {
  struct Case {
    const char* name;
    DWORD flags;
    const char* description;
    Names imports;
  };
  const Case cases[] = {
      {"dclvardex.bpl",
       0x4C000003,
       "Vardex Standard Components",
       {"rtl60.bpl", "vcl60.bpl", "designide60.bpl", "vardexrt.bpl"}},
      {"vardexrt.bpl", 0x4C000005, "Vardex Runtime", {}},
      {"vardexold.dpl", 0x40000000, "Vardex Classic", {"VCL30.dpl"}},
      {"dclvardex50.bpl",
       0x4C000003,
       "Vardex Standard Components 5",
       {"Vcl50.bpl", "dsnide50.bpl"}},
      {"dclvardex290.bpl",
       0x4C000003,
       "Vardex Standard Components 12",
       {"rtl290.bpl", "designide290.bpl", "vardexrt290.bpl"}},
      {"vardexrt290.bpl", 0x4C000005, "Vardex Runtime 12", {}},
  };
  for (const auto& [machine, expected] : {std::pair{"x86", Machine::X86}, {"x64", Machine::X64}})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(machine) + "\\" + c.name);
      GuardedImage image(Package(machine, c.name));
      const PackageInfo info = image.Read();
      EXPECT_EQ(info.machine, expected);
      EXPECT_TRUE(info.hasFlags);
      EXPECT_EQ(info.flags, c.flags);
      EXPECT_EQ(info.description, c.description);
      EXPECT_EQ(info.imports, c.imports);
    }
}

TEST(PackageInfo, FilesThatAreNoImageHaveNothingToSay) {
  // The first three are too short for a DOS header. The last is long enough but begins with MM, so
  // its content and not its length has to rule it out.
  for (const std::string& bytes : {std::string(), std::string("MZ"),
                                   std::string("package vardexrt;\n"), std::string(4096, 'M')}) {
    GuardedImage image(bytes);
    const PackageInfo info = image.Read();
    EXPECT_EQ(info.machine, Machine::Unknown) << bytes.size() << " bytes";
    EXPECT_FALSE(info.hasFlags);
  }
}

// Each case breaks one thing of a real package: the machine is known as long
// as the header that gives it is whole; flags and description only where
// their own path through the resource tree still holds.
TEST(PackageInfo, BrokenImagesGiveWhatIsLeftAndNoMore) {
  using Patch = std::function<void(std::string&, const Layout&)>;
  struct Case {
    const char* what;
    Patch patch;
    bool machineKnown;
    // Stands for the imports too: four are expected when the flags are read and none when they are
    // not.
    bool flagsRead;
    bool descriptionRead;
  };
  const Case cases[] = {
      {"cut inside the DOS header", [](std::string& b, const Layout&) { b.resize(40); }, false,
       false, false},
      {"cut inside the PE header", [](std::string& b, const Layout& l) { b.resize(l.pe + 10); },
       false, false, false},
      {"no MZ", [](std::string& b, const Layout&) { b[0] = 'X'; }, false, false, false},
      {"no PE signature", [](std::string& b, const Layout& l) { b[l.pe + 1] = 'X'; }, false, false,
       false},
      {"PE header past the end",
       [](std::string& b, const Layout&) { Put(b, 0x3C, static_cast<DWORD>(b.size())); }, false,
       false, false},
      {"PE header at the top of 4 GB",
       [](std::string& b, const Layout&) { Put(b, 0x3C, 0xFFFFFFF0); }, false, false, false},
      {"another machine (ARM64)",
       [](std::string& b, const Layout& l) { Put16(b, l.pe + 4, 0xAA64); }, false, false, false},
      {"cut inside the optional header",
       [](std::string& b, const Layout& l) { b.resize(l.optional + 10); }, true, false, false},
      {"optional header of an unknown kind",
       [](std::string& b, const Layout& l) { Put16(b, l.optional, 0x107); }, true, false, false},
      {"optional header said to be too small for the directories",
       [](std::string& b, const Layout& l) { Put16(b, l.pe + 20, 0x40); }, true, false, false},
      {"65535 sections", [](std::string& b, const Layout& l) { Put16(b, l.pe + 6, 0xFFFF); }, true,
       false, false},
      {"resource directory in no section",
       [](std::string& b, const Layout& l) { Put(b, l.resourceEntry, 0x7FFFFFF0); }, true, false,
       false},
      {"resource section's data past the end of the file",
       [](std::string& b, const Layout& l) { Put(b, l.resourceSection + 20, 0xFFFFFF00); }, true,
       false, false},
      {"resource section said to reach to 4 GB",
       [](std::string& b, const Layout& l) { Put(b, l.resourceSection + 16, 0xFFFFFFFF); }, true,
       true, true},
      {"root with 131070 entries",
       [](std::string& b, const Layout& l) { Put(b, l.root + 12, 0xFFFFFFFF); }, true, false,
       false},
      {"type directory that is the root again",
       [](std::string& b, const Layout& l) { Put(b, l.root + 16 + 4, 0x80000000); }, true, false,
       false},
      {"type entry that is no directory",
       [](std::string& b, const Layout& l) {
         Put(b, l.root + 16 + 4, Dword(b, l.root + 20) & 0x7FFFFFFF);
       },
       true, false, false},
      {"resource that leads back to its own directory",
       [](std::string& b, const Layout& l) {
         // Offsets in the tree count from the root, so the directory's file offset is turned into
         // one by subtraction; the top bit says that it leads to a directory.
         Put(b, l.packageInfo + 4, 0x80000000 | static_cast<DWORD>(l.rcdata - l.root));
       },
       true, false, true},
      {"language level that is a directory again",
       [](std::string& b, const Layout& l) {
         Put(b, l.language + 16 + 4, 0x80000000 | static_cast<DWORD>(l.language - l.root));
       },
       true, false, true},
      {"name past the end of the file",
       [](std::string& b, const Layout& l) { Put(b, l.packageInfo, 0xFFFFFFFF); }, true, false,
       false},
      {"name of 65535 characters",
       [](std::string& b, const Layout& l) {
         // The entry's first DWORD holds the place of its name, with the top bit set for a name
         // rather than a number. The name starts with a WORD that counts its characters, which is
         // what changes here.
         Put16(b, l.root + (Dword(b, l.packageInfo) & 0x7FFFFFFF), 0xFFFF);
       },
       true, false, true},
      {"flags of 2 bytes", [](std::string& b, const Layout& l) { Put(b, l.dataEntry + 4, 2); },
       true, false, true},
      {"flags said to be 4 GB long",
       [](std::string& b, const Layout& l) { Put(b, l.dataEntry + 4, 0xFFFFFFFF); }, true, true,
       true},
      {"flags at an address in no section",
       [](std::string& b, const Layout& l) { Put(b, l.dataEntry, 0xFFFFFFFC); }, true, false, true},
      {"cut inside the resource directory",
       [](std::string& b, const Layout& l) { b.resize(l.rcdata + 20); }, true, false, false},
  };
  for (const char* machine : {"x86", "x64"}) {
    const std::string real = Package(machine, "dclvardex.bpl");
    ASSERT_FALSE(real.empty());
    const Layout layout(real);
    // With resourceSection at 0, patches meant for the section header would land in the DOS header
    // and test something else.
    ASSERT_NE(layout.resourceSection, 0u) << machine;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(machine) + ": " + c.what);
      // Each case starts from a whole copy, so its damage is the only one and the layout still
      // fits.
      std::string bytes = real;
      c.patch(bytes, layout);
      GuardedImage image(bytes);
      const PackageInfo info = image.Read();
      EXPECT_EQ(info.machine != Machine::Unknown, c.machineKnown);
      EXPECT_EQ(info.hasFlags, c.flagsRead);
      if (c.flagsRead) {
        EXPECT_EQ(info.flags, 0x4C000003u);
      }
      EXPECT_EQ(info.description, c.descriptionRead ? "Vardex Standard Components" : "");
      EXPECT_EQ(info.imports.size(), c.flagsRead ? 4u : 0u);
      EXPECT_LT(image.reads, 100u);
    }
  }
}

// Each case breaks the import table of a real design package, in place or
// in a section of its own at the end of the file (there the file can be cut
// inside it without losing the resources). A name that cannot be read is
// left out; a part of the table that cannot be read ends the walk.
TEST(PackageInfo, BrokenImportTablesGiveWhatIsLeftAndNoMore) {
  enum Expect {
    kExact,
    kPrefix,  // cut short: the names read before the cut, or fewer
    kAmong,   // the names, in order, and at most one made of the table's own bytes
  };
  using Patch = std::function<void(std::string&, const Layout&)>;
  struct Case {
    const char* what;
    Expect expect;
    Names imports;
    Patch patch;
  };
  const std::string rtl = "rtl60.bpl", vcl = "vcl60.bpl", ide = "designide60.bpl",
                    own = "vardexrt.bpl";
  const std::string long255(255, 'n'), long256(256, 'n');
  using namespace std::string_literals;
  const Case cases[] = {
      {"import table in no section",
       kExact,
       {},
       [](std::string& b, const Layout& l) { Put(b, l.importEntry, 0x7FFFFFF0); }},
      {"import table at the top of 4 GB",
       kExact,
       {},
       [](std::string& b, const Layout& l) { Put(b, l.importEntry, 0xFFFFFFF8); }},
      {"zero-filled table",
       kExact,
       {},
       [](std::string& b, const Layout& l) { std::fill_n(&b[l.table], 5 * 20, '\0'); }},
      {"name in no section",
       kExact,
       {rtl, ide, own},
       [](std::string& b, const Layout& l) { Put(b, l.NameField(1), 0x7FFFFFF0); }},
      {"name at the top of 4 GB",
       kExact,
       {rtl, ide, own},
       [](std::string& b, const Layout& l) { Put(b, l.NameField(1), 0xFFFFFFFF); }},
      {"descriptor without a name between others (the walk ends at an all-zero one)",
       kExact,
       {rtl, ide, own},
       [](std::string& b, const Layout& l) { Put(b, l.NameField(1), 0); }},
      {"name that is the descriptor table",
       kAmong,
       {rtl, ide, own},
       [](std::string& b, const Layout& l) { Put(b, l.NameField(1), l.tableRva); }},
      {"name that is the table's all-zero end",
       kExact,
       {rtl, ide, own},
       [](std::string& b, const Layout& l) { Put(b, l.NameField(1), l.tableRva + 4 * 20); }},
      {"name with a byte that is no printable ASCII",
       kExact,
       {rtl, vcl, own},
       [](std::string& b, const Layout& l) {
         // The third name is designide60.bpl; its fourth character, the i, becomes a byte above
         // 0x7E, and only this name drops out.
         b[l.Offset(b, Dword(b, l.NameField(2))) + 3] = '\xE9';
       }},
      {"name without its NUL up to the section's end",
       kExact,
       {rtl, vcl, ide},
       [](std::string& b, const Layout& l) {
         // Everything from the fourth name to the end of the section becomes x, so no NUL ends
         // that name. The expected result needs the other three names to lie before it.
         const size_t name = l.Offset(b, Dword(b, l.NameField(3)));
         std::fill(&b[name], &b[l.importSectionEnd], 'x');
       }},
      {"names of 255 and of 256 characters",
       kExact,
       {long255},
       [&](std::string& b, const Layout& l) {
         AddImportSection(
             b, l,
             [&](DWORD rva) {
               // The first name takes 255 characters and a NUL, so the second starts at 256; that
               // one takes 257 bytes with its NUL, and the table follows at 513.
               return long255 + '\0' + long256 + '\0' + Descriptor(rva) + Descriptor(rva + 256) +
                      Descriptor(0);
             },
             256 + 257);
       }},
      {"300 descriptors", kExact, Names(256, rtl),
       [](std::string& b, const Layout& l) {
         // All 300 descriptors share one name, which the list has to repeat: it stops at 256
         // entries and does not fold equal ones. The table starts at 10, after nine characters and
         // the NUL.
         AddImportSection(
             b, l,
             [](DWORD rva) {
               std::string data = "rtl60.bpl"s + '\0';
               for (int i = 0; i < 300; ++i) data += Descriptor(rva);
               return data + Descriptor(0);
             },
             10);
       }},
      // Each name runs up to the low byte of the table's address, 0.
      {"table without end whose names are the table itself", kExact,
       Names(256, std::string(12, 'A')),
       [](std::string& b, const Layout& l) {
         // The section address is a multiple of 0x1000, so its low byte is 0. A descriptor thus
         // starts with 12 letters A from its first three fields, then the name address with 0 as
         // its first byte, and that 0 ends the name.
         AddImportSection(
             b, l,
             [](DWORD rva) {
               // The loop ends at 3277 descriptors, 65540 bytes, with no all-zero one after them,
               // so the expected 256 names need a limit of the reader's own.
               std::string data;
               while (data.size() < 0x10000) data += Descriptor(rva, 0x41414141);
               return data;
             },
             0);
       }},
      {"descriptors that run into the section's end",
       kExact,
       {rtl, vcl},
       [](std::string& b, const Layout& l) {
         AddImportSection(
             b, l,
             [](DWORD rva) {
               // The two names take 10 bytes each, so the table starts at 20. Of the third
               // descriptor only 10 of 20 bytes are there, too few to reach its name field at byte
               // 12.
               return "rtl60.bpl"s + '\0' + "vcl60.bpl" + '\0' + Descriptor(rva) +
                      Descriptor(rva + 10) + Descriptor(rva).substr(0, 10);
             },
             20);
       }},
      {"cut short inside the descriptors",
       kPrefix,
       {rtl, vcl, rtl},
       [](std::string& b, const Layout& l) {
         AddImportSection(
             b, l,
             [](DWORD rva) {
               return "rtl60.bpl"s + '\0' + "vcl60.bpl" + '\0' + Descriptor(rva) +
                      Descriptor(rva + 10) + Descriptor(rva) + Descriptor(0);
             },
             20);
         // The section holds 100 bytes. Cutting 30 takes the end descriptor and half of the third
         // one, while the section header still claims all 100.
         b.resize(b.size() - 30);
       }},
      {"cut short inside a name",
       kPrefix,
       {rtl, vcl},
       [](std::string& b, const Layout& l) {
         AddImportSection(
             b, l,
             [](DWORD rva) {
               // Three descriptors take 60 bytes, so the names start at 60 and 70 and the data
               // ends at 80.
               return Descriptor(rva + 60) + Descriptor(rva + 70) + Descriptor(0) + "rtl60.bpl" +
                      '\0' + "vcl60.bpl" + '\0';
             },
             0);
         // Only 75 bytes are left: the second name stops after vcl60, without its NUL.
         b.resize(b.size() - 5);
       }},
  };
  for (const char* machine : {"x86", "x64"}) {
    const std::string real = Package(machine, "dclvardex.bpl");
    ASSERT_FALSE(real.empty());
    const Layout layout(real);
    ASSERT_NE(layout.table, 0u) << machine;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(machine) + ": " + c.what);
      std::string bytes = real;
      c.patch(bytes, layout);
      GuardedImage image(bytes);
      const PackageInfo info = image.Read();
      ASSERT_TRUE(info.hasFlags) << "the resources are whole";
      EXPECT_TRUE(Sane(info.imports));
      EXPECT_LT(image.reads, kMostReads);
      switch (c.expect) {
        case kExact:
          EXPECT_EQ(info.imports, c.imports);
          break;
        case kPrefix:
          EXPECT_LE(info.imports.size(), c.imports.size());
          EXPECT_TRUE(std::equal(info.imports.begin(), info.imports.end(), c.imports.begin()));
          break;
        case kAmong: {
          // Each name found is removed with all that stands before it, so the next one has to come
          // later and the order is checked too. From rtl, X, ide, own the steps leave X, ide, own,
          // then own, then nothing; the one name allowed beyond the three expected covers the X.
          Names left = info.imports;
          for (const std::string& name : c.imports) {
            const auto at = std::find(left.begin(), left.end(), name);
            ASSERT_NE(at, left.end()) << name;
            left.erase(left.begin(), at + 1);
          }
          EXPECT_LE(info.imports.size(), c.imports.size() + 1);
        }
      }
    }
  }
}

// Random damage to a real package, many times over: whatever the bytes say,
// the reader ends, asks only for bounded work and reads nothing outside the
// file.
TEST(PackageInfo, RandomMutationsNeverCrashOrRunAway) {
  constexpr int kRounds = 20000;  // per machine
  // A fixed seed repeats the same edits in every run on the same packages, so a failing round can
  // be found again by its number.
  std::mt19937 random(30);
  // Values at the edges of counts and offsets, among them the top bit that marks a subdirectory,
  // alone and with a small offset.
  const DWORD interesting[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x80000010};
  size_t known = 0, flags = 0, imports = 0, otherImports = 0, most = 0;
  ULONGLONG mostAsked = 0;
  for (const char* machine : {"x86", "x64"}) {
    const std::string real = Package(machine, "dclvardex.bpl");
    ASSERT_FALSE(real.empty());
    const Layout layout(real);
    ASSERT_NE(layout.importSectionEnd, 0u) << machine;
    // One allocation serves all rounds, which works because an edit can shorten the package but
    // not lengthen it.
    GuardedImage image(real.size());
    image.Load(real);
    const Names written = image.Read().imports;
    ASSERT_EQ(written.size(), 4u) << machine;
    // Most edits go where the reader looks: the headers, the import table
    // and the resources.
    const auto place = [&]() -> size_t {
      // Of five draws, one falls anywhere in the file, two in the headers up to the fourth section
      // header, one between the import table and the end of its section, and one from the resource
      // root to the end of the file.
      switch (random() % 5) {
        case 0:
          return random() % real.size();
        case 1:
        case 2:
          return random() % (layout.sections + 40 * 4);
        case 3:
          return layout.table + random() % (layout.importSectionEnd - layout.table);
        default:
          return layout.root + random() % (real.size() - layout.root);
      }
    };
    for (int round = 0; round < kRounds; ++round) {
      std::string bytes = real;
      // One to four edits. The loop also stops when a cut has left nothing, as the remainder by a
      // size of 0 below is undefined.
      for (int edits = 1 + random() % 4; edits > 0 && !bytes.empty(); --edits) {
        // The place was drawn for the whole package; the remainder brings it inside a copy that an
        // earlier edit may have cut.
        const size_t at = place() % bytes.size();
        switch (random() % 4) {
          case 0:
            bytes[at] = static_cast<char>(random());
            break;
          case 1:
            // Rounded down to a multiple of 4, so 7 becomes 4; the bound holds for the lower place
            // as well.
            if (at + 4 <= bytes.size()) Put(bytes, at & ~size_t{3}, interesting[random() % 7]);
            break;
          case 2:
            if (at + 4 <= bytes.size()) Put(bytes, at, static_cast<DWORD>(random()));
            break;
          default:
            // Only one in eight of these draws cuts, one edit in 32 overall; the other seven
            // change nothing.
            if (random() % 8 == 0) bytes.resize(at);
        }
      }
      image.Load(bytes);
      const PackageInfo info = image.Read();
      known += info.machine != Machine::Unknown;
      flags += info.hasFlags;
      imports += !info.imports.empty();
      otherImports += !info.imports.empty() && info.imports != written;
      most = std::max(most, image.reads);
      mostAsked = std::max(mostAsked, image.asked);
      ASSERT_LT(image.reads, kMostReads) << machine << " round " << round;
      // 4 MB in all, refused requests included: a few huge reads would pass the count above but
      // not this.
      ASSERT_LT(image.asked, 4u << 20) << machine << " round " << round;
      ASSERT_TRUE(Sane(info.imports)) << machine << " round " << round;
    }
  }
  std::cout << 2 * kRounds << " mutated packages read: " << known << " with a machine, " << flags
            << " with flags, " << imports << " with imports (" << otherImports
            << " of them other than written); at most " << most << " reads and " << mostAsked
            << " bytes asked\n";
  // If all damaged packages were turned away at the first header, the limits above would hold
  // without proving anything.
  EXPECT_GT(flags, 0u) << "the mutations left no package whole: they test too little";
  EXPECT_GT(otherImports, 0u) << "no mutation changed what the import table says";
}

BOOL WINAPI FailingRead(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) {
  SetLastError(ERROR_CRC);
  return FALSE;
}

// Through the seam, as the copy reads it: a file that ends early is no
// package, a read that fails is an error.
TEST(PackageInfo, ReadFromAFileTellsAFailedReadFromAShortFile) {
  char folder[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "pkg", 0, path);
  const std::string real = Package("x64", "dclvardex.bpl");
  for (bool fails : {false, true}) {
    for (size_t size : {real.size(), size_t{100}}) {
      HANDLE h =
          CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(h, INVALID_HANDLE_VALUE);
      DWORD written;
      WriteFile(h, real.data(), static_cast<DWORD>(size), &written, nullptr);
      ScopedSystemApi seam;
      if (fails) Sys().ReadFile = FailingRead;
      DWORD error = 0;
      // The write left the file pointer at the end, so the reader has to set the position of its
      // reads itself.
      const PackageInfo info = ReadPackageInfo(h, error);
      // Opened without sharing: the next round could not open the same path while this handle
      // lives.
      CloseHandle(h);
      SCOPED_TRACE(std::to_string(size) + " bytes" + (fails ? ", reads failing" : ""));
      EXPECT_EQ(error, fails ? DWORD{ERROR_CRC} : 0u);
      EXPECT_EQ(info.machine, !fails && size == real.size() ? Machine::X64 : Machine::Unknown);
      EXPECT_EQ(info.hasFlags, !fails && size == real.size());
    }
  }
  DeleteFileA(path);
}

// A package of real size: its sections 64 KB apart in the file, at the
// addresses they had.
std::string Spread(const std::string& b, const Layout& l) {
  // Everything before the first section's data is copied as it is, so the header offsets in the
  // layout hold for the result too. The offsets inside sections, such as root and table, do not.
  std::string out = b.substr(0, Dword(b, l.sections + 20));  // the headers
  for (size_t s = l.sections; s < l.sections + 40 * Word(b, l.pe + 6); s += 40) {
    if (Dword(b, s + 16) == 0) continue;
    // Goes to the next multiple of 64 KB, and a full step on when already at one: 0x400 becomes
    // 0x10000, and 0x10000 becomes 0x20000.
    out.resize((out.size() / 0x10000 + 1) * 0x10000);
    const std::string data = b.substr(Dword(b, s + 20), Dword(b, s + 16));
    // Only the place in the file changes. The addresses in the image stay, so the directories and
    // name fields still lead to the same data.
    Put(out, s + 20, static_cast<DWORD>(out.size()));
    out += data;
  }
  return out;
}

// A plain function in the seam has no object to count in, so the count is global and each
// measurement resets it.
size_t fileReads = 0;
BOOL WINAPI CountedRead(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED at) {
  ++fileReads;
  return ::ReadFile(file, buffer, size, read, at);
}

// Each read of the file is costly; the reader's window serves the headers,
// the resources and the import table with one read each.
TEST(PackageInfo, TheImportTableCostsOneReadOfTheFile) {
  char folder[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "pkg", 0, path);
  for (const char* machine : {"x86", "x64"}) {
    const std::string real = Package(machine, "dclvardex.bpl");
    ASSERT_FALSE(real.empty());
    const Layout layout(real);
    // Close together, the import table could fall into a window read for something else, and its
    // cost would not show.
    const std::string spread = Spread(real, layout);
    std::string withoutImports = spread;
    // An import directory at address 0 means that there is no table; all else is equal, so the
    // difference in reads is the table's cost.
    Put(withoutImports, layout.importEntry, 0);
    size_t reads[2];
    PackageInfo infos[2];
    for (int i : {0, 1}) {
      const std::string& bytes = i == 0 ? spread : withoutImports;
      HANDLE h =
          CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(h, INVALID_HANDLE_VALUE);
      DWORD written;
      WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
      ScopedSystemApi seam;
      Sys().ReadFile = CountedRead;
      fileReads = 0;
      DWORD error = 0;
      infos[i] = ReadPackageInfo(h, error);
      reads[i] = fileReads;
      CloseHandle(h);
      EXPECT_EQ(error, 0u);
    }
    SCOPED_TRACE(std::string(machine) + ", " + std::to_string(spread.size()) + " bytes");
    EXPECT_EQ(infos[0].imports,
              (Names{"rtl60.bpl", "vcl60.bpl", "designide60.bpl", "vardexrt.bpl"}));
    EXPECT_TRUE(infos[1].imports.empty());
    EXPECT_EQ(infos[0].description, "Vardex Standard Components");
    // One read more for the table and its four names together: a read for each descriptor or name
    // would show as a larger difference.
    EXPECT_EQ(reads[0], reads[1] + 1);
  }
  DeleteFileA(path);
}

}  // namespace
