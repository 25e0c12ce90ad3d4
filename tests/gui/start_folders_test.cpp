// The start folders that the activation handler gives both pickers, and what
// it does when a folder cannot be entered or a query gives no usable path.
#include "dir_fixture.h"
#include "files/dirrules.h"
#include "files/names.h"
#include "gui_fixture.h"

// After windows.h, which the includes above bring.
#include <commctrl.h>

#include <utility>

namespace {

std::string SystemDir() {
  char dir[MAX_PATH] = {};
  GetSystemDirectoryA(dir, MAX_PATH);
  return dir;
}

enum class Base { Temp, Drive, Share };

struct StartCase {
  const char* name;
  Base base;
  const char* start;     // below the base
  const char* expected;  // page 1's folder, below the base
  char drive;            // what DriveComboBox1 shows, 0 for none
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartFolders : public GuiTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartFolders, PageOneOpensTheParentPageTwoTheSystemDirectory) {
  const StartCase& c = GetParam();
  TempDir tree;
  tree.Folder("A\\B");
  MappedDrive drive('m', tree.Path());
  UncShare share("vardexsrv", "pub", tree.Path());
  FakeDrives drives({{'c', {DRIVE_FIXED, L""}}, {'m', {DRIVE_FIXED, L""}}});
  const std::string base = c.base == Base::Temp    ? tree.Path() + "\\"
                           : c.base == Base::Drive ? std::string("M:\\")
                                                   : share.Path() + "\\";
  ASSERT_TRUE(SetCurrentDirectoryA((base + c.start).c_str()));

  StartDialog();
  EXPECT_EQ(form_->DirectoryListBox1->Directory(), Reported(base + c.expected));
  EXPECT_EQ(form_->DriveComboBox1->Drive(), c.drive);
  EXPECT_EQ(Shown(form_->DriveComboBox1).empty(), c.drive == 0);
  EXPECT_EQ(form_->DirectoryListBox2->Directory(), SystemDir());
  EXPECT_EQ(form_->DriveComboBox2->Drive(), DriveLetterOf(SystemDir()));
  EXPECT_EQ(CurrentDir(), SystemDir()) << "the handler leaves the process in the system directory";
  EXPECT_EQ(Tabs(), std::vector<std::string>{"Components directory"});
  EXPECT_EQ(VisiblePage(), form_->TabSheet1);
}

INSTANTIATE_TEST_SUITE_P(Table, StartFolders,
                         ::testing::Values(StartCase{"TwoLevelsDeep", Base::Temp, "A\\B", "A", 'c'},
                                           StartCase{"OneLevelDeep", Base::Drive, "A", "", 'm'},
                                           StartCase{"DriveRoot", Base::Drive, "", "", 'm'},
                                           StartCase{"ShareFolder", Base::Share, "A", "", 0}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                           return info.param.name;
                         });

// Before the first focus both pickers show the start-up folder. They read it
// when it is first looked at, not when they are made: a folder made in
// between is listed.
TEST_F(GuiTest, BeforeTheFirstFocusBothListsShowTheStartUpFolder) {
  TempDir tree;
  tree.Folder("Start\\Old");
  ASSERT_TRUE(SetCurrentDirectoryA((tree / "Start").c_str()));
  Application->CreateForm(Form1);  // not shown: the activation handler has not run
  form_ = Form1;
  tree.Folder("Start\\New");

  for (const TDirectoryListBox* list : {form_->DirectoryListBox1, form_->DirectoryListBox2}) {
    SCOPED_TRACE(list->Name);
    EXPECT_EQ(list->Directory(), tree / "Start");
    const std::vector<std::string> entries = Entries(list);
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(entries.end() - 3, entries.end()),
              (std::vector<std::string>{"Start", "New", "Old"}));
    EXPECT_EQ(Highlighted(list), static_cast<int>(entries.size()) - 3);
  }

  // Once looked at, the entries follow each later change of directory.
  form_->FormActivate(form_);
  const std::vector<std::string> entries = Entries(form_->DirectoryListBox1);
  EXPECT_EQ(entries.back(), "Start");
  EXPECT_EQ(Highlighted(form_->DirectoryListBox1), static_cast<int>(entries.size()) - 2);
  EXPECT_EQ(form_->DirectoryListBox2->Directory(), SystemDir());
  EXPECT_EQ(Entries(form_->DirectoryListBox2)
                .at(static_cast<size_t>(Highlighted(form_->DirectoryListBox2))),
            SystemDir().substr(SystemDir().rfind('\\') + 1));
}

// Changes into any "...\.." fail with access denied.
BOOL WINAPI ParentDenied(LPCSTR path) {
  const std::string p = path;
  if (p.size() >= 3 && p.compare(p.size() - 3, 3, "\\..") == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return SetCurrentDirectoryA(path);
}

// Changes into the system directory fail with access denied.
BOOL WINAPI SystemDirectoryDenied(LPCSTR path) {
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  if (lstrcmpiA(path, system) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return SetCurrentDirectoryA(path);
}

class StartFailures : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    tree_.Folder("A\\B");
    SetCurrentDirectoryA((tree_ / "A\\B").c_str());
  }
  TempDir tree_;
};

TEST_F(StartFailures, ParentThatCannotBeEnteredEndsTheHandler) {
  ScopedSystemApi seam;
  Sys().SetCurrentDirectory = ParentDenied;
  AnswerDialogs();
  StartDialog();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].caption, app_->Title());
  EXPECT_EQ(Dialogs()[0].text, "File access denied.");
  EXPECT_EQ(form_->DirectoryListBox1->Directory(), tree_ / "A\\B");
  EXPECT_EQ(form_->DirectoryListBox2->Directory(), tree_ / "A\\B") << "step 5 did not run";
  EXPECT_EQ(CurrentDir(), tree_ / "A\\B");
  EXPECT_EQ(Tabs(),
            (std::vector<std::string>{"Components directory", "System directory", "Setup!"}));
  EXPECT_EQ(VisiblePage(), form_->TabSheet1);
  // The tabs work: a click on the second shows page 2.
  TabCtrl_SetCurFocus(form_->PageControl1->Handle(), 1);
  Pump();
  EXPECT_EQ(VisiblePage(), form_->TabSheet2);
}

// The handler's queries fail, or give more than its buffer holds, once; the
// folder lists' own queries get real answers.
bool failOnce = false;
DWORD WINAPI NoCurrentDirectory(DWORD size, LPWSTR buffer) {
  if (!std::exchange(failOnce, false)) return GetCurrentDirectoryW(size, buffer);
  SetLastError(ERROR_ACCESS_DENIED);
  return 0;
}
DWORD WINAPI HugeCurrentDirectory(DWORD size, LPWSTR buffer) {
  if (!std::exchange(failOnce, false)) return GetCurrentDirectoryW(size, buffer);
  return 300;
}
UINT WINAPI NoSystemDirectory(LPWSTR buffer, UINT size) {
  if (!std::exchange(failOnce, false)) return GetSystemDirectoryW(buffer, size);
  return 0;
}
UINT WINAPI HugeSystemDirectory(LPWSTR buffer, UINT size) {
  if (!std::exchange(failOnce, false)) return GetSystemDirectoryW(buffer, size);
  return 261;
}

TEST_F(StartFailures, SystemDirectoryThatCannotBeEnteredLeavesTheTabs) {
  ScopedSystemApi seam;
  Sys().SetCurrentDirectory = SystemDirectoryDenied;
  AnswerDialogs();
  StartDialog();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].text, "File access denied.");
  EXPECT_EQ(form_->DirectoryListBox1->Directory(), tree_ / "A");
  EXPECT_EQ(form_->DirectoryListBox2->Directory(), tree_ / "A\\B")
      << "page 2 keeps the start-up folder";
  EXPECT_EQ(CurrentDir(), tree_ / "A");
  EXPECT_EQ(Tabs().size(), 3u);
}

TEST_F(StartFailures, QueryWithoutUsablePathSkipsThatListOnly) {
  struct Case {
    const char* name;
    decltype(&::GetCurrentDirectoryW) current;
    decltype(&::GetSystemDirectoryW) system;
  };
  const Case cases[] = {
      {"current directory fails", NoCurrentDirectory, nullptr},
      {"current directory too long", HugeCurrentDirectory, nullptr},
      {"system directory fails", nullptr, NoSystemDirectory},
      {"system directory too long", nullptr, HugeSystemDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCurrentDirectoryA((tree_ / "A\\B").c_str());
    // The lists take the start folder at creation, before the failing query.
    Application->CreateForm(Form1);
    form_ = Form1;
    ScopedSystemApi seam;
    if (c.current) Sys().GetCurrentDirectory = c.current;
    if (c.system) Sys().GetSystemDirectory = c.system;
    failOnce = true;
    form_->FormActivate(form_);
    EXPECT_EQ(form_->DirectoryListBox1->Directory(), c.current ? tree_ / "A\\B" : tree_ / "A");
    EXPECT_EQ(form_->DirectoryListBox2->Directory(), c.system ? tree_ / "A\\B" : SystemDir());
    EXPECT_FALSE(form_->TabSheet2->TabVisible());
    EXPECT_FALSE(form_->TabSheet3->TabVisible());
    EXPECT_TRUE(form_->TabSheet1->TabVisible());
  }
}

}  // namespace

// Started in a folder whose path the code page cannot spell: page 1 opens
// the right parent through short names, never its look-alike "Odir" beside
// it, never an error; the path is one the system reports as it is.
struct UnspellableStart {
  const char* name;
  const wchar_t* start;     // below the base
  const wchar_t* expected;  // page 1's folder, below the base
  bool lookAlike;           // a folder "Odir" beside "Ωdir"
};

void PrintTo(const UnspellableStart& c, std::ostream* os) { *os << c.name; }

class UnspellableStartFolders : public GuiTest,
                                public ::testing::WithParamInterface<UnspellableStart> {};

TEST_P(UnspellableStartFolders, PageOneOpensTheFolderItself) {
  const UnspellableStart& c = GetParam();
  TempDir tree;
  const std::wstring base = Wide(tree.Path()) + L"\\";
  for (std::wstring path = base, rest = c.start; !rest.empty();) {
    const size_t end = rest.find(L'\\');
    path += rest.substr(0, end);
    WideFolder(path);
    path += L'\\';
    rest = end == std::wstring::npos ? L"" : rest.substr(end + 1);
  }
  if (c.lookAlike) tree.Folder("Odir");
  ASSERT_TRUE(SetCurrentDirectoryW((base + c.start).c_str()));

  StartDialog();
  const std::string page1 = form_->DirectoryListBox1->Directory();
  EXPECT_TRUE(SameFolder(page1, base + c.expected)) << page1;
  EXPECT_EQ(page1.find('?'), std::string::npos) << page1;
  EXPECT_EQ(Reported(page1), page1);
  EXPECT_EQ(form_->DirectoryListBox2->Directory(), SystemDir());
  EXPECT_EQ(VisiblePage(), form_->TabSheet1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnspellableStartFolders,
    ::testing::Values(
        UnspellableStart{"BesideItsLookAlike", L"\u03A9dir\\inner", L"\u03A9dir", true},
        UnspellableStart{"Alone", L"\u03A9dir\\inner", L"\u03A9dir", false},
        UnspellableStart{"EveryLevel", L"\u03A9a\\\u041F\u0430\u043A\u0435\u0442\u044B\\\u03A3c",
                         L"\u03A9a\\\u041F\u0430\u043A\u0435\u0442\u044B", false}),
    [](const ::testing::TestParamInfo<UnspellableStart>& info) { return info.param.name; });

// On a volume without short names such a start folder cannot be reached:
// page 1 is left as it was made, on a path that leads nowhere, never on the
// look-alike folder, and a run there cannot end in "Setup done.".
TEST_F(GuiTest, StartFolderWithoutAShortNameIsNeverTheLookAlike) {
  TempDir tree;
  const std::wstring omega = Wide(tree.Path()) + L"\\\u03A9dir";
  WideFolder(omega);
  WideFolder(omega + L"\\inner");
  tree.Folder("Odir");
  ASSERT_TRUE(SetCurrentDirectoryW((omega + L"\\inner").c_str()));
  NoShortNames none;

  StartDialog();
  const std::string page1 = form_->DirectoryListBox1->Directory();
  EXPECT_FALSE(SameFolder(page1, Wide(tree / "Odir"))) << page1;
  EXPECT_FALSE(SameFolder(page1, omega)) << page1;
  EXPECT_EQ(page1.find("Odir"), std::string::npos) << page1;
  EXPECT_EQ(form_->DirectoryListBox2->Directory(), SystemDir());

  TempDir target;
  form_->DirectoryListBox2->SetDirectory(target.Path());
  Click(form_->Button3);
  Click(form_->Button11);
  AnswerDialogs();
  Click(form_->Button4);
  ASSERT_FALSE(Dialogs().empty());
  EXPECT_EQ(Dialogs()[0].caption, "Error") << Dialogs()[0].text;
  EXPECT_NE(Dialogs()[0].text.find(" could not be read"), std::string::npos) << Dialogs()[0].text;
}

// Only the components that the code page cannot spell take their short
// names, on a drive's path and on a share's; one without a short name leaves
// no path at all. The short forms come from the seam, as a volume gives them.
TEST(AnsiPathRule, ShortNamesOnlyWhereTheCodePageCannotSpell) {
  ScopedSystemApi restore;
  Sys().GetShortPathName = [](LPCWSTR path, LPWSTR buffer, DWORD size) WINAPI -> DWORD {
    static const std::pair<const wchar_t*, const wchar_t*> kShort[] = {
        {L"C:\\base\\\u03A9dir", L"C:\\base\\_DIR~1"},
        {L"\\\\srv\\pub\\\u03A9dir", L"\\\\srv\\pub\\_DIR~1"},
        {L"C:\\\u03A9a", L"C:\\_A~1"},
        {L"C:\\\u03A9a\\\u03A3c", L"C:\\_A~1\\_C~1"},
    };
    const wchar_t* answer = path;  // no short name: the long one comes back
    for (const auto& entry : kShort)
      if (lstrcmpW(entry.first, path) == 0) answer = entry.second;
    const DWORD length = static_cast<DWORD>(lstrlenW(answer));
    if (length >= size) return length + 1;
    lstrcpyW(buffer, answer);
    return length;
  };
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"C:\\base\\Odir", "C:\\base\\Odir"},
      {L"C:\\base\\\u03A9dir\\inner", "C:\\base\\_DIR~1\\inner"},
      {L"\\\\srv\\pub\\\u03A9dir\\inner", "\\\\srv\\pub\\_DIR~1\\inner"},
      {L"C:\\\u03A9a\\\u03A3c", "C:\\_A~1\\_C~1"},
      {L"C:\\base\\\u041F\u0430\u043A\u0435\u0442\u044B\\inner", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiPath(c.first), c.second) << c.second;
}
