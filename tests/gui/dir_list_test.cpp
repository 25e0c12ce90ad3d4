// The folder list: its entries, opening them, the case rules of the volume,
// and folders that cannot be entered.
#include "dir_fixture.h"
#include "gui_fixture.h"
#include "toolkit/exceptions.h"
#include "toolkit/strutils.h"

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
BOOL WINAPI FlagsOnly(LPCSTR, LPSTR, DWORD, LPDWORD, LPDWORD, LPDWORD flags, LPSTR, DWORD) {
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

}  // namespace
