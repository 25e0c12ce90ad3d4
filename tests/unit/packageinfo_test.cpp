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

  void Load(const std::string& bytes) {
    size_ = bytes.size();
    data_ = base_ + span_ - size_;
    std::memcpy(data_, bytes.data(), size_);
    reads = 0;
    asked = 0;
  }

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
  explicit Layout(const std::string& b) {
    pe = Dword(b, 0x3C);
    optional = pe + 24;
    resourceEntry = optional + (Word(b, optional) == 0x20B ? 112 : 96) + 16;
    sections = optional + Word(b, pe + 20);
    const DWORD rva = Dword(b, resourceEntry);
    for (size_t s = sections; s < sections + 40 * Word(b, pe + 6); s += 40)
      if (rva >= Dword(b, s + 12) && rva < Dword(b, s + 12) + Dword(b, s + 16)) {
        resourceSection = s;
        root = Dword(b, s + 20) + (rva - Dword(b, s + 12));
      }
    rcdata = root + (Dword(b, root + 16 + 4) & 0x7FFFFFFF);  // the only type
    // The named entries DESCRIPTION and PACKAGEINFO, in that order.
    description = rcdata + 16;
    packageInfo = rcdata + 24;
    language = root + (Dword(b, packageInfo + 4) & 0x7FFFFFFF);
    dataEntry = root + Dword(b, language + 16 + 4);
  }
  size_t pe, optional, resourceEntry, sections, resourceSection = 0, root = 0, rcdata, description,
                                                packageInfo, language, dataEntry;
};

TEST(PackageInfo, TestPackagesOfBothMachines) {
  struct Case {
    const char* machine;
    const char* name;
    Machine expected;
    DWORD flags;
    const char* description;
  };
  const Case cases[] = {
      {"x86", "dclvardex.bpl", Machine::X86, 0x4C000003, "Vardex Standard Components"},
      {"x86", "vardexrt.bpl", Machine::X86, 0x4C000005, "Vardex Runtime"},
      {"x86", "vardexold.dpl", Machine::X86, 0x40000000, "Vardex Classic"},
      {"x64", "dclvardex.bpl", Machine::X64, 0x4C000003, "Vardex Standard Components"},
      {"x64", "vardexrt.bpl", Machine::X64, 0x4C000005, "Vardex Runtime"},
      {"x64", "vardexold.dpl", Machine::X64, 0x40000000, "Vardex Classic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + "\\" + c.name);
    GuardedImage image(Package(c.machine, c.name));
    const PackageInfo info = image.Read();
    EXPECT_EQ(info.machine, c.expected);
    EXPECT_TRUE(info.hasFlags);
    EXPECT_EQ(info.flags, c.flags);
    EXPECT_EQ(info.description, c.description);
  }
}

TEST(PackageInfo, FilesThatAreNoImageHaveNothingToSay) {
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
    ASSERT_NE(layout.resourceSection, 0u) << machine;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(machine) + ": " + c.what);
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
      EXPECT_LT(image.reads, 100u);
    }
  }
}

// Random damage to a real package, many times over: whatever the bytes say,
// the reader ends, asks only for bounded work and reads nothing outside the
// file.
TEST(PackageInfo, RandomMutationsNeverCrashOrRunAway) {
  constexpr int kRounds = 20000;  // per machine
  std::mt19937 random(30);
  const DWORD interesting[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x80000010};
  size_t known = 0, flags = 0, most = 0;
  ULONGLONG mostAsked = 0;
  for (const char* machine : {"x86", "x64"}) {
    const std::string real = Package(machine, "dclvardex.bpl");
    ASSERT_FALSE(real.empty());
    const Layout layout(real);
    GuardedImage image(real.size());
    // Most edits go where the reader looks: the headers and the resources.
    const auto place = [&]() -> size_t {
      switch (random() % 4) {
        case 0:
          return random() % real.size();
        case 1:
        case 2:
          return random() % (layout.sections + 40 * 4);
        default:
          return layout.root + random() % (real.size() - layout.root);
      }
    };
    for (int round = 0; round < kRounds; ++round) {
      std::string bytes = real;
      for (int edits = 1 + random() % 4; edits > 0 && !bytes.empty(); --edits) {
        const size_t at = place() % bytes.size();
        switch (random() % 4) {
          case 0:
            bytes[at] = static_cast<char>(random());
            break;
          case 1:
            if (at + 4 <= bytes.size()) Put(bytes, at & ~size_t{3}, interesting[random() % 7]);
            break;
          case 2:
            if (at + 4 <= bytes.size()) Put(bytes, at, static_cast<DWORD>(random()));
            break;
          default:
            if (random() % 8 == 0) bytes.resize(at);
        }
      }
      image.Load(bytes);
      const PackageInfo info = image.Read();
      known += info.machine != Machine::Unknown;
      flags += info.hasFlags;
      most = std::max(most, image.reads);
      mostAsked = std::max(mostAsked, image.asked);
      ASSERT_LT(image.reads, 100u) << machine << " round " << round;
      ASSERT_LT(image.asked, 4u << 20) << machine << " round " << round;
    }
  }
  std::cout << 2 * kRounds << " mutated packages read: " << known << " with a machine, " << flags
            << " with flags; at most " << most << " reads and " << mostAsked << " bytes asked\n";
  EXPECT_GT(flags, 0u) << "the mutations left no package whole: they test too little";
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
      const PackageInfo info = ReadPackageInfo(h, error);
      CloseHandle(h);
      SCOPED_TRACE(std::to_string(size) + " bytes" + (fails ? ", reads failing" : ""));
      EXPECT_EQ(error, fails ? DWORD{ERROR_CRC} : 0u);
      EXPECT_EQ(info.machine, !fails && size == real.size() ? Machine::X64 : Machine::Unknown);
      EXPECT_EQ(info.hasFlags, !fails && size == real.size());
    }
  }
  DeleteFileA(path);
}

}  // namespace
