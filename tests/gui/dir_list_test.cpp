// The folder list: its entries, opening them, the case rules of the volume,
// and folders that cannot be entered.
#include <algorithm>

#include "base/exceptions.h"
#include "base/strutils.h"
#include "dir_fixture.h"
#include "files/fileops.h"
#include "gui_fixture.h"
#include "ink.h"

namespace {

class DirList : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    tree_.Folder("Alpha");
    tree_.Folder("beta");
    tree_.Folder("Zeta\\Deep");
    tree_.Folder("Hidden");
    tree_.Folder("System");
    tree_.File("file.txt");
    SetFileAttributesA((tree_ / "Hidden").c_str(),
                       FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA((tree_ / "System").c_str(),
                       FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM);
  }

  // Starts the dialog with DirectoryListBox1 on the fixture tree.
  TDirectoryListBox* OpenTree() {
    StartDialog();
    list_ = form_->DirectoryListBox1;
    list_->SetDirectory(tree_.Path());
    list_->OnChange = [this](TObject*) { ++changes_; };
    return list_;
  }

  std::vector<std::string> Texts() const { return Entries(list_); }
  // What the entries hold for a screen reader to read.
  std::vector<std::wstring> WideTexts() const { return ListBoxView(list_->Handle()).WideTexts(); }
  int Highlighted() const { return GuiTest::Highlighted(list_); }
  int IndexOf(const std::string& text) const {
    const std::vector<std::string> texts = Texts();
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i] == text) return static_cast<int>(i);
    ADD_FAILURE() << "no entry " << text;
    return -1;
  }
  // The chain of the fixture tree as the list shows it: "C:\", then each name.
  std::vector<std::string> TreeChain() const {
    std::vector<std::string> chain = {tree_.Path().substr(0, 3)};
    std::string rest = tree_.Path().substr(3);
    for (size_t start = 0; start <= rest.size();) {
      size_t end = rest.find('\\', start);
      if (end == std::string::npos) end = rest.size();
      chain.push_back(rest.substr(start, end - start));
      start = end + 1;
    }
    return chain;
  }

  void Highlight(int index) {
    SendMessageA(list_->Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  void DoubleClick(int index) {
    Highlight(index);
    RECT r;
    SendMessageA(list_->Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM(r.left + 40, (r.top + r.bottom) / 2);
    PostMessageA(list_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(list_->Handle(), WM_LBUTTONUP, 0, at);
    PostMessageA(list_->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageA(list_->Handle(), WM_LBUTTONUP, 0, at);
    Pump();
  }

  TempDir tree_;
  TDirectoryListBox* list_ = nullptr;
  int changes_ = 0;
};

TEST_F(DirList, ShowsChainThenVisibleSubfoldersWithItsOwnEntryHighlighted) {
  OpenTree();
  std::vector<std::string> expected = TreeChain();
  const int own = static_cast<int>(expected.size()) - 1;
  for (const char* name : {"Alpha", "beta", "Zeta"}) expected.push_back(name);
  EXPECT_EQ(Texts(), expected) << "no hidden or system folder, no file, sorted ignoring case";
  EXPECT_EQ(Highlighted(), own);
  EXPECT_EQ(list_->Directory(), tree_.Path());
  EXPECT_EQ(CurrentDir(), tree_.Path());
  EXPECT_EQ(SendMessageA(list_->Handle(), LB_GETITEMHEIGHT, 0, 0), form_->Scale(16));
}

TEST_F(DirList, OpeningEachKindOfEntry) {
  OpenTree();
  const std::vector<std::string> chain = TreeChain();
  const int own = static_cast<int>(chain.size()) - 1;
  list_->SetFocus();

  // The arrow keys and a single click move the highlight only.
  Press(VK_DOWN);
  Press(VK_DOWN);
  EXPECT_EQ(Highlighted(), own + 2);
  EXPECT_EQ(list_->Directory(), tree_.Path());
  EXPECT_EQ(changes_, 0);

  // Enter opens a subfolder; the list takes it, no button does.
  Press(VK_END);
  Press(VK_RETURN);
  EXPECT_EQ(list_->Directory(), tree_ / "Zeta");
  EXPECT_EQ(CurrentDir(), tree_ / "Zeta");
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(Texts().back(), "Deep");
  EXPECT_EQ(Highlighted(), own + 1) << "the new folder's own entry";
  EXPECT_FALSE(app_->Terminated());

  // Its own entry: nothing happens.
  DoubleClick(own + 1);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(list_->Directory(), tree_ / "Zeta");

  // A chain entry opens that folder: here the tree's parent.
  DoubleClick(own - 1);
  const std::string parent = tree_.Path().substr(0, tree_.Path().rfind('\\'));
  EXPECT_EQ(list_->Directory(), parent);
  EXPECT_EQ(changes_, 2);

  // The first entry opens the drive root.
  DoubleClick(0);
  EXPECT_EQ(list_->Directory(), tree_.Path().substr(0, 3));
  EXPECT_EQ(CurrentDir(), tree_.Path().substr(0, 3));
  EXPECT_EQ(Highlighted(), 0);
  EXPECT_EQ(changes_, 3);
}

TEST_F(DirList, EscapeIsTheFormsEvenInTheList) {
  OpenTree();
  list_->SetFocus();
  EXPECT_TRUE(list_->WantsKey(VK_RETURN));
  Press(VK_ESCAPE);
  EXPECT_TRUE(app_->Terminated());
}

TEST_F(DirList, RemovedFolderShowsTheErrorAndKeepsTheList) {
  OpenTree();
  const std::vector<std::string> before = Texts();
  list_->SetFocus();
  Highlight(IndexOf("beta"));
  RemoveDirectoryA((tree_ / "beta").c_str());
  AnswerDialogs();
  Press(VK_RETURN);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].caption, app_->Title());
  EXPECT_EQ(Dialogs()[0].text, "File not found.");
  EXPECT_EQ(list_->Directory(), tree_.Path());
  EXPECT_EQ(CurrentDir(), tree_.Path());
  EXPECT_EQ(Texts(), before) << "old entries stay until the next rebuild";
  EXPECT_EQ(changes_, 0);
  // The activation handler does not run again after the message: one tab.
  EXPECT_EQ(Tabs(), std::vector<std::string>{"Components directory"});
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  EXPECT_EQ(form_->DirectoryListBox2->Directory(), system);
}

TEST_F(DirList, FolderThatCannotBeEnteredChangesNothing) {
  OpenTree();
  const std::string other = form_->DirectoryListBox2->Directory();
  struct Case {
    std::string path;
    unsigned long code;
  };
  const Case cases[] = {
      {tree_ / "missing", ERROR_FILE_NOT_FOUND},
      {tree_ / "missing\\deeper", ERROR_PATH_NOT_FOUND},
      {tree_ / "file.txt", ERROR_DIRECTORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      list_->SetDirectory(c.path);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
      EXPECT_EQ(e.what(), InOutErrorMessage(c.code));
    }
    EXPECT_EQ(list_->Directory(), tree_.Path());
    EXPECT_EQ(CurrentDir(), tree_.Path());
  }
  EXPECT_EQ(changes_, 0);
  EXPECT_EQ(form_->DirectoryListBox2->Directory(), other);
}

// On a share reached without a drive letter the chain starts at the server
// and share, and that first entry opens the share's top.
TEST_F(DirList, ShareWithoutDriveLetter) {
  UncShare share("vardexsrv", "pub", tree_.Path());
  OpenTree();
  list_->SetDirectory(share.Path() + "\\Zeta");
  EXPECT_EQ(list_->Directory(), Reported(share.Path() + "\\Zeta"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{share.Path(), "Zeta", "Deep"}));
  EXPECT_EQ(Highlighted(), 1);
  EXPECT_EQ(form_->DriveComboBox1->Drive(), 0) << "no drive for a share";

  DoubleClick(0);
  EXPECT_EQ(list_->Directory(), Reported(share.Path() + "\\"));
  EXPECT_EQ(CurrentDir(), list_->Directory());
  EXPECT_EQ(Texts(), (std::vector<std::string>{share.Path(), "Alpha", "beta", "Zeta"}));
  EXPECT_EQ(Highlighted(), 0);
  EXPECT_EQ(changes_, 2);
}

// File-system flags for every volume, through the seam.
DWORD volumeFlags = 0;
BOOL WINAPI FlagsOnly(LPCWSTR, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD flags, LPWSTR, DWORD) {
  if (flags) *flags = volumeFlags;
  return TRUE;
}

TEST_F(DirList, CaseRulesOfTheVolume) {
  ScopedSystemApi seam;
  Sys().GetVolumeInformation = FlagsOnly;
  const std::string upper = AsciiUpperCase(tree_.Path());

  // Neither preserving nor sensitive: names shown in lower case, and another
  // spelling of the same folder changes nothing.
  volumeFlags = 0;
  OpenTree();
  EXPECT_EQ(Texts().back(), "zeta");
  EXPECT_EQ(Texts()[IndexOf("alpha")], "alpha");
  list_->SetDirectory(upper);
  EXPECT_EQ(changes_, 0);
  EXPECT_EQ(list_->Directory(), tree_.Path());
  // Opening a lower-cased entry uses the folder's own name.
  list_->SetFocus();
  Highlight(IndexOf("zeta"));
  Press(VK_RETURN);
  EXPECT_EQ(list_->Directory(), tree_ / "Zeta");

  // Case-sensitive: another spelling is another folder, and it is opened.
  volumeFlags = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES;
  list_->SetDirectory(tree_.Path());
  ASSERT_EQ(Texts().back(), "Zeta");
  changes_ = 0;
  list_->SetDirectory(upper);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(list_->Directory(), Reported(upper));
}

// "Ωdir" and "Пакеты" beside the look-alike "Odir" ("ādir" as well: no
// code page of the tests spells it): each entry is drawn with its own name,
// no two alike, and each opens its own folder, whose entry in the chain then
// shows that name too.
TEST_F(DirList, EveryFolderIsShownByItsNameAndOpensItself) {
  // Code page 932 spells the first and the third; its run has tests of its own.
  if (GetACP() != 1252) GTEST_SKIP() << "the names assume the Western code page";
  const std::wstring names[] = {L"\u03A9dir", L"Odir", L"\u041F\u0430\u043A\u0435\u0442\u044B",
                                L"\u0101dir"};
  for (const std::wstring& name : names) {
    WideFolder(Wide(tree_.Path()) + L"\\" + name);
    WideFolder(Wide(tree_.Path()) + L"\\" + name + L"\\Inner");
  }
  OpenTree();
  const int first = static_cast<int>(TreeChain().size());  // the first subfolder
  const int count = static_cast<int>(Texts().size());
  ASSERT_EQ(count, first + 7) << "Alpha, beta, Zeta and the four above";

  // Which entry is which folder: the one it opens.
  std::vector<Ink> inks;
  for (const std::wstring& name : names) {
    SCOPED_TRACE(::testing::Message() << "folder " << static_cast<int>(name[0]));
    int opened = -1;
    std::wstring text;  // what the entry holds for screen readers
    for (int i = first; i < count && opened < 0; ++i) {
      list_->SetDirectory(tree_.Path());
      text = WideTexts()[static_cast<size_t>(i)];
      Highlight(i);
      list_->SetFocus();
      Press(VK_RETURN);
      if (SameFolder(list_->Directory(), Wide(tree_.Path()) + L"\\" + name)) opened = i;
    }
    ASSERT_GE(opened, 0) << "no entry opens it";
    EXPECT_EQ(text, name) << "the entry holds its name as it is";
    EXPECT_EQ(CurrentDir(), list_->Directory());
    EXPECT_EQ(Reported(list_->Directory()), list_->Directory());
    EXPECT_EQ(Texts().back(), "Inner") << "its own subfolder is listed";
    EXPECT_EQ(WideTexts()[static_cast<size_t>(first)], name) << "so does its chain entry";
    // Its own entry in the chain, not highlighted once the subfolder is.
    Highlight(first + 1);
    const Ink own = EntryInk(list_->Handle(), first);
    const Ink expected = ExpectedEntryInk(list_->Handle(), name);
    EXPECT_LE(Difference(own, expected), expected.count / 10) << "chain entry";

    list_->SetDirectory(tree_.Path());
    inks.push_back(EntryInk(list_->Handle(), opened));
    EXPECT_LE(Difference(inks.back(), expected), expected.count / 10) << "entry " << opened;
  }
  for (size_t i = 0; i < inks.size(); ++i)
    for (size_t j = i + 1; j < inks.size(); ++j)
      EXPECT_GT(Difference(inks[i], inks[j]), inks[i].count / 5)
          << i << " and " << j << " look alike";
}

// On a volume that keeps no short names a folder the code page cannot spell
// is still listed by its name, but opening it says why it cannot be opened
// and changes nothing.
TEST_F(DirList, FolderWithoutAShortNameSaysWhyItCannotBeOpened) {
  const std::wstring omega = Wide(tree_.Path()) + L"\\\u0101dir";
  WideFolder(omega);
  NoShortNames none;
  OpenTree();
  const std::vector<std::string> before = Texts();
  const int first = static_cast<int>(TreeChain().size());
  const std::vector<std::wstring> held = WideTexts();
  const int index =
      static_cast<int>(std::find(held.begin(), held.end(), L"\u0101dir") - held.begin());
  ASSERT_GE(index, first);
  ASSERT_LT(index, static_cast<int>(held.size()));

  AnswerDialogs();
  list_->SetFocus();
  Highlight(index);
  Press(VK_RETURN);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].caption, app_->Title());
  EXPECT_EQ(Dialogs()[0].wideText,
            L"The folder \"" + omega +
                L"\" cannot be opened by this program: its name has characters outside the "
                L"system's code page, and the volume keeps no short name for it. Rename the "
                L"folder, or move the library to another folder.");
  EXPECT_EQ(list_->Directory(), tree_.Path());
  EXPECT_EQ(CurrentDir(), tree_.Path());
  EXPECT_EQ(Texts(), before);
  EXPECT_EQ(changes_, 0);
}

// Each entry holds the folder's name as it is, the text a screen reader
// reads, whether or not the code page spells it: in the subfolders, and in
// the chain down to a folder reached through short names where it does not.
TEST_F(DirList, EntriesHoldTheFoldersNamesAsTheyAre) {
  const std::wstring kousei = L"\u69CB\u6210", soft = L"\u30BD\u30D5\u30C8",
                     hyouji = L"\u8868\u793A";
  const std::vector<std::wstring> names = {
      L"Caf\u00E9",                              // code page 1252 alone spells it
      kousei,       soft, hyouji, L"\u03A9dir",  // 932 alone
      L"\u0101dir",                              // neither
  };
  const std::wstring tree = Wide(tree_.Path());
  for (const std::wstring& name : names) WideFolder(tree + L"\\" + name);
  const std::wstring deep = tree + L"\\" + kousei + L"\\" + soft + L"\\" + hyouji;
  WideFolder(tree + L"\\" + kousei + L"\\" + soft);
  WideFolder(deep);
  OpenTree();
  const size_t first = TreeChain().size();
  std::vector<std::wstring> held = WideTexts();
  ASSERT_GE(held.size(), first);
  std::vector<std::wstring> subfolders(held.begin() + static_cast<ptrdiff_t>(first), held.end());
  std::vector<std::wstring> expected = names;
  expected.insert(expected.end(), {L"Alpha", L"beta", L"Zeta"});
  std::sort(subfolders.begin(), subfolders.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(subfolders, expected);

  const std::string path = AnsiPath(deep);
  ASSERT_FALSE(path.empty()) << "the volume keeps short names";
  list_->SetDirectory(path);
  held = WideTexts();
  ASSERT_EQ(held.size(), first + 3);
  EXPECT_EQ(std::vector<std::wstring>(held.begin() + static_cast<ptrdiff_t>(first), held.end()),
            (std::vector<std::wstring>{kousei, soft, hyouji}));
}

}  // namespace
