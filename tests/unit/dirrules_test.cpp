// Rules of the drive selector and the folder list.
#include "files/dirrules.h"

#include <gtest/gtest.h>

// Readable failure output for the tables below.
void PrintTo(const FolderEntry& e, std::ostream* os) {
  *os << "{\"" << e.text << "\", level " << e.level << ", picture " << static_cast<int>(e.picture)
      << ", \"" << e.path << "\"}";
}

namespace {

constexpr DWORD kPreserving = FILE_CASE_PRESERVED_NAMES;  // NTFS, FAT32 with long names
constexpr DWORD kSensitive = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES;
constexpr DWORD kNeither = 0;  // FAT with short names only, some network volumes

TEST(DriveEntries, TextByKind) {
  struct Case {
    char letter;
    DriveKind kind;
    const wchar_t* label;
    const wchar_t* network;
    const wchar_t* text;
  };
  const Case cases[] = {
      {'C', DriveKind::Fixed, L"System", L"", L"c: [system]"},
      {'c', DriveKind::Fixed, L"", L"", L"c: []"},
      {'d', DriveKind::CdRom, L"DVD ROM", L"", L"d: [dvd rom]"},
      {'r', DriveKind::RamDisk, L"RAM", L"", L"r: [ram]"},
      {'a', DriveKind::Removable, L"Floppy", L"", L"a:"},
      {'n', DriveKind::Network, L"Share", L"\\\\Server\\Pub", L"n: \\\\server\\pub"},
      {'n', DriveKind::Network, L"Share", L"", L"n: [share]"},
      // Only the 26 ASCII letters change case; the rest stays as it is,
      // whatever the code page spells.
      {'e', DriveKind::Fixed, L"\u00C4RGER", L"", L"e: [\u00C4rger]"},
      {'f', DriveKind::Fixed, L"\u0100RCHIVE \u69CB\u6210", L"", L"f: [\u0100rchive \u69CB\u6210]"},
      {'n', DriveKind::Network, L"", L"\\\\NAS\\\u0394ocs", L"n: \\\\nas\\\u0394ocs"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DriveEntryText(c.letter, c.kind, c.label, c.network), c.text) << c.text;
}

TEST(DriveEntries, ListedKindsAndLabelReading) {
  EXPECT_EQ(DriveKindOf(DRIVE_FIXED), DriveKind::Fixed);
  EXPECT_EQ(DriveKindOf(DRIVE_REMOTE), DriveKind::Network);
  EXPECT_EQ(DriveKindOf(DRIVE_CDROM), DriveKind::CdRom);
  EXPECT_EQ(DriveKindOf(DRIVE_RAMDISK), DriveKind::RamDisk);
  EXPECT_EQ(DriveKindOf(DRIVE_REMOVABLE), DriveKind::Removable);
  EXPECT_FALSE(DriveKindOf(DRIVE_UNKNOWN));
  EXPECT_FALSE(DriveKindOf(DRIVE_NO_ROOT_DIR));
  EXPECT_FALSE(ShowsLabel(DriveKind::Removable));
  EXPECT_TRUE(ShowsLabel(DriveKind::CdRom));
}

TEST(DirectoryPaths, DrivePartLetterAndRoot) {
  struct Case {
    const char* path;
    const char* drive;
    char letter;
    const char* root;
  };
  const Case cases[] = {
      {"C:\\A\\B", "C:", 'c', "C:\\"},
      {"d:\\", "d:", 'd', "d:\\"},
      {"\\\\srv\\share\\Dir", "\\\\srv\\share", 0, "\\\\srv\\share\\"},
      {"\\\\srv\\share", "\\\\srv\\share", 0, "\\\\srv\\share\\"},
      {"\\\\srv\\share\\", "\\\\srv\\share", 0, "\\\\srv\\share\\"},
      {"sub\\dir", "", 0, "\\"},
      {"\\windows", "", 0, "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DrivePart(c.path), c.drive);
    EXPECT_EQ(DriveLetterOf(c.path), c.letter);
    EXPECT_EQ(VolumeRoot(c.path), c.root);
  }
}

TEST(DirectoryPaths, CaseRulesOfTheVolume) {
  EXPECT_FALSE(ShowsLowerCase(kPreserving));
  EXPECT_FALSE(ShowsLowerCase(kSensitive));
  EXPECT_FALSE(ShowsLowerCase(FILE_CASE_SENSITIVE_SEARCH));
  EXPECT_TRUE(ShowsLowerCase(kNeither));

  EXPECT_TRUE(SameDirectory("C:\\Src", "c:\\SRC", kPreserving));
  EXPECT_TRUE(SameDirectory("C:\\Src", "c:\\SRC", kNeither));
  EXPECT_FALSE(SameDirectory("C:\\Src", "c:\\SRC", kSensitive));
  EXPECT_TRUE(SameDirectory("C:\\Src", "C:\\Src", kSensitive));
  EXPECT_FALSE(SameDirectory("C:\\Src", "C:\\Src2", kPreserving));
  EXPECT_FALSE(SameDirectory("C:\\\xC4", "C:\\\xE4", kPreserving)) << "only ASCII letters fold";
}

using P = FolderPicture;

TEST(FolderList, EntriesOfADeepFolder) {
  const std::vector<FolderEntry> expected = {
      {"C:\\", 0, P::Open, "C:\\"},
      {"Vardex", 1, P::Open, "C:\\Vardex"},
      {"Lib", 2, P::Open, "C:\\Vardex\\Lib"},
      {"Win32", 3, P::Current, "C:\\Vardex\\Lib\\Win32"},
      {"_Zeta", 4, P::Closed, "C:\\Vardex\\Lib\\Win32\\_Zeta"},
      {"alpha", 4, P::Closed, "C:\\Vardex\\Lib\\Win32\\alpha"},
      {"Beta", 4, P::Closed, "C:\\Vardex\\Lib\\Win32\\Beta"},
      {"beta2", 4, P::Closed, "C:\\Vardex\\Lib\\Win32\\beta2"},
  };
  EXPECT_EQ(
      FolderEntries("C:\\Vardex\\Lib\\Win32", {"beta2", "_Zeta", "Beta", "alpha"}, kPreserving),
      expected);
}

// The subfolder order, against its plain definition: lower-cased copies
// compared as unsigned bytes, then the names as they are. Every byte value,
// in names that differ at the first byte, only in letter case, or in length.
TEST(FolderList, SubfolderOrderForEveryByteValue) {
  const auto lowered = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  const auto reference = [&](const std::string& a, const std::string& b) {
    const std::string x = lowered(a), y = lowered(b);
    return x != y ? x < y : a < b;  // std::string compares bytes unsigned
  };
  for (int i = 1; i < 256; ++i) {
    for (int j = 1; j < 256; ++j) {
      const char x = static_cast<char>(i), y = static_cast<char>(j);
      const std::string pairs[][2] = {
          {{x}, {y}},
          {std::string{x} + "b", std::string{y} + "B"},
          {std::string("Ab") + x + "Q", std::string("aB") + y + "q"},
          {std::string("ab") + x, std::string("AB") + y + "c"},
      };
      for (const auto& p : pairs) {
        ASSERT_EQ(FolderNameLess(p[0], p[1]), reference(p[0], p[1]))
            << "bytes " << i << ", " << j << ": \"" << p[0] << "\" < \"" << p[1] << "\"";
        ASSERT_EQ(FolderNameLess(p[1], p[0]), reference(p[1], p[0]));
      }
    }
  }
}

TEST(FolderList, EntriesAtTheTopOfAVolume) {
  struct Case {
    const char* directory;
    std::vector<FolderEntry> entries;
  };
  const Case cases[] = {
      // A drive root is its own entry; a subfolder gets exactly one backslash.
      {"D:\\", {{"D:\\", 0, P::Current, "D:\\"}, {"Sub", 1, P::Closed, "D:\\Sub"}}},
      // A share is the first entry; the share's folders hang below it.
      {"\\\\srv\\share\\Dir",
       {{"\\\\srv\\share", 0, P::Open, "\\\\srv\\share\\"},
        {"Dir", 1, P::Current, "\\\\srv\\share\\Dir"},
        {"Sub", 2, P::Closed, "\\\\srv\\share\\Dir\\Sub"}}},
      // The top of a share, with or without the system's final backslash.
      {"\\\\srv\\share",
       {{"\\\\srv\\share", 0, P::Current, "\\\\srv\\share"},
        {"Sub", 1, P::Closed, "\\\\srv\\share\\Sub"}}},
      {"\\\\srv\\share\\",
       {{"\\\\srv\\share", 0, P::Current, "\\\\srv\\share\\"},
        {"Sub", 1, P::Closed, "\\\\srv\\share\\Sub"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FolderEntries(c.directory, {"Sub"}, kPreserving), c.entries) << c.directory;
}

TEST(FolderList, NamesLowerCasedOnlyWhereTheVolumeAsksForIt) {
  const std::vector<FolderEntry> lower = FolderEntries("C:\\PROGRA~1\\VARDEX", {"LIB"}, kNeither);
  ASSERT_EQ(lower.size(), 4u);
  EXPECT_EQ(lower[0].text, "C:\\");
  EXPECT_EQ(lower[1].text, "progra~1");
  EXPECT_EQ(lower[2].text, "vardex");
  EXPECT_EQ(lower[3].text, "lib");
  // Opening uses the names as they are on the volume.
  EXPECT_EQ(lower[1].path, "C:\\PROGRA~1");
  EXPECT_EQ(lower[3].path, "C:\\PROGRA~1\\VARDEX\\LIB");

  const std::vector<FolderEntry> sensitive = FolderEntries("C:\\Src", {"b", "B", "a"}, kSensitive);
  std::vector<std::string> texts;
  for (const FolderEntry& e : sensitive) texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"C:\\", "Src", "a", "B", "b"}));
}

// A folder whose name ends in a byte 0x5C that is the second byte of a
// character (申, 90 5C in code page 932) is one level of the chain, and its
// subfolders get a backslash of their own: the folder does not list itself.
TEST(FolderList, NamesEndingInA5CSecondByteUnderCodePage932) {
  const std::string shin = "\x90\x5C";
  const std::vector<FolderEntry> expected = {
      {"C:\\", 0, P::Open, "C:\\"},
      {"Lib" + shin, 1, P::Open, "C:\\Lib" + shin},
      {shin, 2, P::Current, "C:\\Lib" + shin + "\\" + shin},
      {"Sub", 3, P::Closed, "C:\\Lib" + shin + "\\" + shin + "\\Sub"},
      {"x" + shin, 3, P::Closed, "C:\\Lib" + shin + "\\" + shin + "\\x" + shin},
  };
  EXPECT_EQ(FolderEntries("C:\\Lib" + shin + "\\" + shin, {"x" + shin, "Sub"}, kPreserving, 932),
            expected);
}

// A subfolder whose name the code page cannot spell shows its real name and
// opens through its short name; without a short name it opens nothing. It
// sorts by its spelling with "?" for what the code page lacks.
TEST(FolderList, NamesTheCodePageCannotSpell) {
  const std::vector<FolderEntry> expected = {
      {"C:\\", 0, P::Open, "C:\\"},
      {"Base", 1, P::Current, "C:\\Base"},
      {"??????", 2, P::Closed, "", L"\u041F\u0430\u043A\u0435\u0442\u044B"},
      {"?dir", 2, P::Closed, "C:\\Base\\_DIR~XY5", L"\u03A9dir"},
      {"Odir", 2, P::Closed, "C:\\Base\\Odir"},
  };
  EXPECT_EQ(FolderEntries("C:\\Base",
                          {Subfolder("?dir", L"\u03A9dir", "_DIR~XY5"), "Odir",
                           Subfolder("??????", L"\u041F\u0430\u043A\u0435\u0442\u044B", "")},
                          kPreserving),
            expected);
}

}  // namespace
