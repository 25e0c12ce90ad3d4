// The pure rules: paths, letter case, titles, messages, layout, the search filter.
#include <gtest/gtest.h>

#include <utility>

#include "base/exceptions.h"
#include "base/strutils.h"
#include "controls/layout.h"
#include "files/filesearch.h"

namespace {

TEST(Paths, FileNameAndExtension) {
  struct Case {
    const char* path;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"C:\\Lib\\Pkg.bpl", "Pkg.bpl", ".bpl"},
      {"C:\\Lib\\Pkg.bpl.bak", "Pkg.bpl.bak", ".bak"},
      {"C:\\Lib\\.bpl", ".bpl", ".bpl"},
      {"C:\\Lib.d\\Readme", "Readme", ""},
      {"C:Pkg.DPL", "Pkg.DPL", ".DPL"},
      {"C:\\\\Root.bpl", "Root.bpl", ".bpl"},
      {"a/b.c/d", "a/b.c/d", ".c/d"},  // the forward slash separates nothing
      {"NoSeparator.txt", "NoSeparator.txt", ".txt"},
      {"C:\\Dir\\", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
  }
}

TEST(Paths, JoinInsertsExactlyOneBackslash) {
  EXPECT_EQ(JoinPath("C:\\Lib", "Pkg.bpl"), "C:\\Lib\\Pkg.bpl");
  EXPECT_EQ(JoinPath("C:\\", "Pkg.bpl"), "C:\\\\Pkg.bpl");
  EXPECT_EQ(JoinPath("C:\\", "*.*"), "C:\\\\*.*");
  EXPECT_EQ(JoinPath("\\\\server\\share", "a"), "\\\\server\\share\\a");
}

// Under a double-byte code page the second byte of a character may be 0x5C,
// the backslash: 申 is 90 5C, 十 8F 5C, 表 95 5C in code page 932. Such a
// byte separates nothing; a real backslash after it does; a lead byte at the
// very end stands alone. The same bytes under code page 1252 are two
// characters, the second a backslash.
TEST(Paths, SeparatorsUnderADoubleByteCodePage) {
  struct Case {
    const char* path;
    UINT codePage;
    size_t last;  // LastSeparator
    size_t next;  // NextBackslash from 3
    bool endsInBackslash;
  };
  const size_t none = std::string::npos;
  const Case cases[] = {
      {"C:\\\x90\x5C", 932, 2, none, false},
      {"C:\\\x90\x5C\\", 932, 5, 5, true},
      {"C:\\\x8F\x5C\\\x95\x5C", 932, 5, 5, false},
      {"C:\\a\x90", 932, 2, none, false},
      {"C:\\\x90\x5C\x90", 932, 2, none, false},
      {"C:\\ab\\", 932, 5, 5, true},
      {"C:\\\x90\x5C", 1252, 4, 4, true},
      {"C:\\\x90\x5C\\", 1252, 5, 4, true},
      // A drive's colon is a separator too, and a path may hold none.
      {"C:a\x90\x5C", 932, 1, none, false},
      {"C:a\x90\x5C", 1252, 4, 4, true},
      {"C:ab", 1252, 1, none, false},
      {"a\x90\x5C", 932, none, none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.codePage << ": " << c.path);
    EXPECT_EQ(LastSeparator(c.path, c.codePage), c.last);
    EXPECT_EQ(NextBackslash(c.path, 3, c.codePage), c.next);
    EXPECT_EQ(EndsInBackslash(c.path, c.codePage), c.endsInBackslash);
  }
}

TEST(LetterCase, OnlyAsciiLettersChange) {
  EXPECT_EQ(AsciiUpperCase("abc.Bpl \xE4\xE9"), "ABC.BPL \xE4\xE9");
  EXPECT_EQ(AsciiLowerCase("ABC.Dpl \xC4\xC9"), "abc.dpl \xC4\xC9");
  EXPECT_TRUE(AsciiSameText("C:\\Setup.EXE", "c:\\setup.exe"));
  EXPECT_FALSE(AsciiSameText("\xC4.bpl", "\xE4.bpl"));
  EXPECT_FALSE(AsciiSameText("C:\\\\setup.exe", "C:\\setup.exe"));
  // The second byte of a double-byte character is no letter.
  EXPECT_FALSE(AsciiSameText("\x83\x41.BPL", "\x83\x61.bpl", 932));
  EXPECT_TRUE(AsciiSameText("\x83\x41X.BPL", "\x83\x41x.bpl", 932));
  EXPECT_TRUE(AsciiSameText("\x83\x41.BPL", "\x83\x61.bpl", 1252));
  EXPECT_FALSE(AsciiSameText("\x83", "\x83\x41", 932));
}

TEST(ApplicationTitle, FromProgramFileName) {
  struct Case {
    const char* path;
    const char* title;
  };
  const Case cases[] = {
      {"C:\\Dist\\INSTALL.EXE", "Install"},
      {"C:\\Dist\\install.exe", "install"},
      {"C:\\Dist\\My.Tool.exe", "My"},
      {"C:\\Dir.With.Dots\\Setup.exe", "Setup"},
      {"C:\\x", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(TitleFromExeName(c.path), c.title) << c.path;
}

TEST(Exceptions, DisplayTextGetsFinalPeriod) {
  struct Case {
    const char* message;
    const char* shown;
  };
  const Case cases[] = {
      {"I/O error 21", "I/O error 21."},
      {"Done.", "Done."},
      {"", ""},
      {"Ends in a blank ", "Ends in a blank "},
      {"Ends in a comma,", "Ends in a comma,"},
      {"Ends in a slash/", "Ends in a slash/."},
      {"Accent \xE9", "Accent \xE9."},
  };
  for (const Case& c : cases) EXPECT_EQ(ExceptionDisplayText(c.message), c.shown) << c.message;
}

TEST(Exceptions, InOutErrorMessages) {
  const std::pair<unsigned long, const char*> cases[] = {
      {2, "File not found"},          {3, "Invalid filename"},  {4, "Too many open files"},
      {5, "File access denied"},      {100, "Read beyond end of file"},
      {101, "Disk full"},             {106, "Invalid numeric input"},
      {21, "I/O error 21"},           {0, "I/O error 0"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(InOutErrorMessage(code), text);
    EXPECT_EQ(EInOutError(code).ErrorCode(), code);
    EXPECT_STREQ(EInOutError(code).what(), text);
  }
}

TEST(Layout, ScalingAndCentring) {
  // 11 pixels at 96 DPI, scaled by the resolution and rounded; not 8 points,
  // which gives 13, 16 and 21 at the last three.
  for (const auto& [dpi, height] : {std::pair{96, 11}, {120, 14}, {144, 17}, {192, 22}})
    EXPECT_EQ(DialogFontCharHeight(dpi), height) << dpi << " DPI";
  EXPECT_EQ(ScaleLayoutValue(326, 13), 326);
  EXPECT_EQ(ScaleLayoutValue(326, 16), 401);
  EXPECT_EQ(ScaleLayoutValue(75, 20), 115);
  EXPECT_EQ(CenteredOrigin(1024, 768, 331, 361).x, 346);
  EXPECT_EQ(CenteredOrigin(1024, 768, 331, 361).y, 203);
  EXPECT_EQ(CenteredOrigin(300, 200, 331, 361).x, 0);
  EXPECT_EQ(CenteredOrigin(300, 200, 331, 361).y, 0);
}

TEST(FileSearch, AttributeFilter) {
  const DWORD mask = faDirectory | faArchive;
  struct Case {
    DWORD attributes;
    bool admitted;
  };
  const Case cases[] = {
      {0, true},
      {faReadOnly, true},
      {faArchive, true},
      {faDirectory, true},
      {faDirectory | faReadOnly, true},
      {faHidden, false},
      {faSysFile | faArchive, false},
      {faVolumeID, false},
      {faDirectory | faHidden, false},
      {faDirectory | faSysFile, false},
      {FILE_ATTRIBUTE_REPARSE_POINT | faDirectory, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SearchAdmits(c.attributes, mask), c.admitted) << std::hex << c.attributes;
  EXPECT_FALSE(SearchAdmits(faDirectory, faArchive));
}

}  // namespace
