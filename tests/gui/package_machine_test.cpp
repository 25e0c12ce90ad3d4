// Packages of both machines on their way into a system folder: the one that
// the folder's programs can load stays, wherever the walk meets the other;
// the other is left out and named; the reminder lists what to install.
#include <set>

#include "base/strutils.h"
#include "dir_fixture.h"
#include "files/packageinfo.h"
#include "files/sysapi.h"
#include "gui_fixture.h"
#include "test_packages.h"

namespace {

const char kHint[] = "Now you have to install Vardex design packages in your Borland environment";

Machine Other(Machine m) { return m == Machine::X64 ? Machine::X86 : Machine::X64; }
const char* Bits(Machine m) { return m == Machine::X64 ? "64-bit" : "32-bit"; }

class PackageMachines : public GuiTest {
 protected:
  void RunSetup(const std::string& components, const std::string& system) {
    TForm1* f = ToRunPage(components, system);
    AnswerDialogs();
    Click(f->Button4);
  }

  // Both builds of two names, laid out so that for one of them the build
  // that does not fit `fits` is met last whatever order the folders come
  // in; a package of the other machine alone; a package file that is no
  // image.
  void LayOut(const TempDir& tree, Machine fits) {
    tree.File("A\\dclvardex.bpl", TestPackage(fits, "dclvardex.bpl"));
    tree.File("B\\dclvardex.bpl", TestPackage(Other(fits), "dclvardex.bpl"));
    tree.File("A\\vardexrt.bpl", TestPackage(Other(fits), "vardexrt.bpl"));
    tree.File("B\\vardexrt.bpl", TestPackage(fits, "vardexrt.bpl"));
    tree.File("Other\\vardexold.dpl", TestPackage(Other(fits), "vardexold.dpl"));
    tree.File("plain.bpl", "no image, copied as any package file");
  }
};

// The folder the program sees as its system folder takes its own build's
// packages; the 32-bit one of 64-bit Windows takes 32-bit ones.
class InASystemFolder : public PackageMachines, public ::testing::WithParamInterface<bool> {};

TEST_P(InASystemFolder, OnlyTheFittingBuildIsPutInPlace) {
  const bool wow64 = GetParam();
  const Machine fits = wow64 ? Machine::X86 : kOwnMachine;
  TempDir tree, system, other;
  LayOut(tree, fits);
  FakeSystemFolders folders(wow64 ? other.Path() : system.Path(),
                            wow64 ? system.Path() : other.Path());

  RunSetup(tree.Path(), system.Path());

  EXPECT_EQ(FilesIn(system.Path()),
            (std::set<std::string>{"dclvardex.bpl", "vardexrt.bpl", "plain.bpl"}))
      << "nothing of a package left out, no temporary copy";
  EXPECT_EQ(ReadFile(system / "dclvardex.bpl"), TestPackage(fits, "dclvardex.bpl"));
  EXPECT_EQ(ReadFile(system / "vardexrt.bpl"), TestPackage(fits, "vardexrt.bpl"));
  EXPECT_EQ(ReadFile(system / "plain.bpl"), "no image, copied as any package file");

  ASSERT_EQ(Dialogs().size(), 2u);
  EXPECT_EQ(Dialogs()[0].caption, "Information") << "both builds in one library is no failure";
  EXPECT_TRUE(Dialogs()[0].hasIcon);
  const std::string where = Other(fits) == Machine::X64
                                ? "x86_64\\setup.exe from the Vardex Setup archive"
                                : "the setup.exe at the top of the Vardex Setup archive";
  const std::string text =
      "Setup done. 3 of 6 package files were copied. 3 packages were left out, built for " +
      std::string(Bits(Other(fits))) + " Windows: " + Bits(fits) +
      " programs, which load packages from " + system.Path() +
      ", cannot load them. They belong in the " + Bits(Other(fits)) + " system folder, where " +
      where +
      " puts them. This is as it should be with a library that comes with both builds.\n\n"
      "These packages were left out:\n\n";
  EXPECT_EQ(Dialogs()[0].text.substr(0, text.size()), text);
  const std::string machine = std::string(" (") + Bits(Other(fits)) + ")";
  for (const char* leftOut : {"B\\dclvardex.bpl", "A\\vardexrt.bpl", "Other\\vardexold.dpl"})
    EXPECT_NE(Dialogs()[0].text.find(tree / leftOut + machine), std::string::npos)
        << leftOut << " in:\n"
        << Dialogs()[0].text;

  EXPECT_EQ(Dialogs()[1].caption, app_->Title());
  EXPECT_FALSE(Dialogs()[1].hasIcon);
  EXPECT_EQ(Dialogs()[1].text, std::string(kHint) + "\n\nThe packages to install, in " +
                                   system.Path() +
                                   ":\n\nVardex Standard Components (dclvardex.bpl)" +
                                   // No 64-bit IDE of its version loads a 64-bit build.
                                   (fits == Machine::X86 ? ", for Delphi 6 and C++Builder 6" : ""))
      << "the run-only package and the one without flags are not listed";
}

INSTANTIATE_TEST_SUITE_P(Folders, InASystemFolder, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Wow64Folder" : "OwnSystemFolder";
                         });

TEST_F(PackageMachines, AnyOtherFolderTakesEveryPackageAsBefore) {
  TempDir tree, target;
  LayOut(tree, kOwnMachine);
  RunSetup(tree.Path(), target.Path());
  EXPECT_EQ(FilesIn(target.Path()),
            (std::set<std::string>{"dclvardex.bpl", "vardexrt.bpl", "vardexold.dpl", "plain.bpl"}));
  ASSERT_EQ(Dialogs().size(), 2u);
  EXPECT_EQ(Dialogs()[0].text, "Setup done.");
  const std::string& reminder = Dialogs()[1].text;
  EXPECT_EQ(
      reminder.rfind(
          std::string(kHint) + "\n\nThe packages to install, in " + target.Path() + ":\n\n", 0),
      0u)
      << reminder;
  EXPECT_NE(reminder.find("\n\nVardex Standard Components (dclvardex.bpl)"), std::string::npos);
  EXPECT_NE(reminder.find("\n\nVardex Classic (vardexold.dpl)"), std::string::npos);
  EXPECT_EQ(reminder.find("vardexrt.bpl"), std::string::npos) << "run only";
}

// On 32-bit Windows there is one system folder, and no place for a 64-bit
// package; the 64-bit build never runs there, and says what it says on
// 64-bit Windows.
TEST_F(PackageMachines, On32BitWindowsThe64BitPackagesHaveNoPlace) {
  TempDir tree, system;
  tree.File("Win32\\dclvardex.bpl", TestPackage(Machine::X86, "dclvardex.bpl"));
  tree.File("Win64\\dclvardex.bpl", TestPackage(Machine::X64, "dclvardex.bpl"));
  FakeSystemFolders folders(system.Path(), "");
  RunSetup(tree.Path(), system.Path());
  EXPECT_EQ(ReadFile(system / "dclvardex.bpl"), TestPackage(kOwnMachine, "dclvardex.bpl"));
  ASSERT_EQ(Dialogs().size(), 2u);
  const std::string why =
      kOwnMachine == Machine::X86
          ? "built for 64-bit Windows: this Windows is 32-bit and cannot use it."
          : "built for 32-bit Windows: 64-bit programs, which load packages from " + system.Path() +
                ", cannot load it. It belongs in the 32-bit system folder, where the setup.exe "
                "at the top of the Vardex Setup archive puts it.";
  EXPECT_NE(
      Dialogs()[0].text.find("1 of 2 package files were copied. 1 package was left out, " + why),
      std::string::npos)
      << Dialogs()[0].text;
  EXPECT_NE(
      Dialogs()[0].text.find(tree / "Win" + (Other(kOwnMachine) == Machine::X64 ? "64" : "32") +
                             "\\dclvardex.bpl (" + Bits(Other(kOwnMachine)) + ")"),
      std::string::npos)
      << Dialogs()[0].text;
}

// A system folder is known by what it is, however it is spelled; any other
// folder is of no known machine.
TEST(FolderMachine, SystemFoldersAreKnownByIdentityNotSpelling) {
  TempDir system, wow64, other;
  char shortName[MAX_PATH] = {};
  GetShortPathNameA(system.Path().c_str(), shortName, MAX_PATH);
  struct Case {
    std::string folder;
    Machine on64, on32;  // on 64-bit Windows, on 32-bit Windows
  };
  const Case cases[] = {
      {system.Path(), kOwnMachine, kOwnMachine},
      {AsciiUpperCase(system.Path()), kOwnMachine, kOwnMachine},
      {system / "..\\" + ExtractFileName(system.Path()), kOwnMachine, kOwnMachine},
      {shortName, kOwnMachine, kOwnMachine},
      {wow64.Path(), Machine::X86, Machine::Unknown},
      {other.Path(), Machine::Unknown, Machine::Unknown},
      {system / "missing", Machine::Unknown, Machine::Unknown},
  };
  for (bool windows64 : {true, false}) {
    FakeSystemFolders folders(system.Path(), windows64 ? wow64.Path() : "");
    for (const Case& c : cases)
      EXPECT_EQ(FolderMachine(c.folder), windows64 ? c.on64 : c.on32)
          << c.folder << (windows64 ? " on 64-bit Windows" : " on 32-bit Windows");
  }
}

}  // namespace
