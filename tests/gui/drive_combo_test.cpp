// The drive selector: its entries, selecting drives with the keyboard, the
// folder list following and leading it, and its open list.
#include <map>

#include "dir_fixture.h"
#include "files/dirrules.h"
#include "gui_fixture.h"

namespace {

class DriveCombo : public GuiTest {
 protected:
  // The dialog starts in a folder on C:.
  void SetUp() override {
    GuiTest::SetUp();
    SetCurrentDirectoryA(start_.Path().c_str());
  }
  TempDir start_;
};

TEST_F(DriveCombo, OneEntryPerPresentDriveWithTheTextsOfItsKind) {
  struct Row {
    char letter;
    FakeDrive drive;
    const wchar_t* entry;  // null: no entry for it
  };
  const Row rows[] = {
      {'c', {DRIVE_FIXED, L"System"}, L"c: [system]"},
      {'l', {DRIVE_FIXED, L""}, L"l: []"},
      {'m', {DRIVE_FIXED, L"Data Disk"}, L"m: [data disk]"},
      {'n', {DRIVE_CDROM, L"", false}, L"n: []"},
      {'o', {DRIVE_REMOTE, L"NetLbl", true, L"\\\\Server\\Share"}, L"o: \\\\server\\share"},
      {'p', {DRIVE_REMOVABLE, L"Floppy"}, L"p:"},
      {'q', {DRIVE_UNKNOWN, L"Odd"}, nullptr},
      {'r', {DRIVE_REMOTE, L"NetLbl2"}, L"r: [netlbl2]"},
      {'s', {DRIVE_RAMDISK, L"RAM"}, L"s: [ram]"},
      {'t', {DRIVE_NO_ROOT_DIR, L"Gone"}, nullptr},
      // Held as it is, for a screen reader, though no code page of the tests spells it.
      {'u', {DRIVE_FIXED, L"\u0100RCHIVE \u69CB\u6210"}, L"u: [\u0100rchive \u69CB\u6210]"},
  };
  std::map<char, FakeDrive> present;
  std::vector<std::wstring> expected;
  for (const Row& r : rows) {
    present.emplace(r.letter, r.drive);
    if (r.entry) expected.push_back(r.entry);
  }
  FakeDrives drives(present);
  StartDialog();
  EXPECT_EQ(ComboBoxView(form_->DriveComboBox1->Handle()).WideTexts(), expected);
  EXPECT_EQ(ComboBoxView(form_->DriveComboBox2->Handle()).WideTexts(), expected);
  EXPECT_EQ(FakeDrives::labelsRead.find('p'), std::string::npos) << "removable drives are not read";
  EXPECT_FALSE(FakeDrives::promptPossible) << "a label read could prompt for a medium";
  EXPECT_EQ(form_->DriveComboBox1->Drive(), 'c');
  EXPECT_EQ(Shown(form_->DriveComboBox1), "c: [system]");
}

TEST_F(DriveCombo, SelectingDrivesWithTheKeyboard) {
  TempDir onM;
  onM.Folder("Sub");
  MappedDrive m('m', onM.Path());
  FakeDrives drives(
      {{'c', {DRIVE_FIXED, L""}}, {'m', {DRIVE_FIXED, L"M"}}, {'n', {DRIVE_CDROM, L""}}});
  UnreadyDrive n('n', ERROR_NOT_READY);
  StartDialog();
  TDriveComboBox* combo = form_->DriveComboBox1;
  TDirectoryListBox* list = form_->DirectoryListBox1;
  int changes = 0;
  list->OnChange = [&](TObject*) { ++changes; };
  combo->SetFocus();

  // c -> m: the list opens m's current folder, its root; the change applies
  // without any confirmation.
  Press(VK_DOWN);
  EXPECT_EQ(combo->Drive(), 'm');
  EXPECT_EQ(list->Directory(), Reported("m:\\"));
  EXPECT_EQ(CurrentDir(), list->Directory());
  EXPECT_EQ(changes, 1);

  // m -> n, which has no medium: the error, and the two disagree.
  AnswerDialogs();
  Press(VK_DOWN);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].text, "I/O error 21.");
  EXPECT_EQ(Dialogs()[0].caption, app_->Title());
  EXPECT_EQ(combo->Drive(), 'n');
  EXPECT_EQ(Shown(combo), "n: []");
  EXPECT_EQ(list->Directory(), Reported("m:\\"));
  EXPECT_EQ(CurrentDir(), list->Directory());
  EXPECT_EQ(changes, 1);

  // Back to the list's own drive: the two agree again, without a rebuild.
  const LRESULT highlight = SendMessageA(list->Handle(), LB_GETCURSEL, 0, 0);
  SendMessageA(list->Handle(), LB_SETCURSEL, 1, 0);
  Press(VK_UP);
  EXPECT_EQ(combo->Drive(), 'm');
  EXPECT_EQ(list->Directory(), Reported("m:\\"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(SendMessageA(list->Handle(), LB_GETCURSEL, 0, 0), 1) << "rebuilt";
  SendMessageA(list->Handle(), LB_SETCURSEL, static_cast<WPARAM>(highlight), 0);

  // Into Sub on m, then c and m again: m opens the folder the system
  // reports for it, not the one shown there before.
  list->SetDirectory("M:\\Sub");
  Press(VK_UP);
  EXPECT_EQ(combo->Drive(), 'c');
  char expectedOnC[MAX_PATH];
  GetFullPathNameA("C:", MAX_PATH, expectedOnC, nullptr);
  EXPECT_EQ(list->Directory(), Reported(expectedOnC));
  EXPECT_EQ(CurrentDir(), list->Directory());
  // Typing a drive letter selects that drive.
  PostMessageA(combo->Handle(), WM_CHAR, 'm', 1);
  Pump();
  EXPECT_EQ(combo->Drive(), 'm');
  EXPECT_EQ(list->Directory(), Reported("m:\\"));
  EXPECT_EQ(Dialogs().size(), 1u);
}

TEST_F(DriveCombo, FollowsTheFolderListAcrossDrivesAndShares) {
  TempDir onM, shared;
  onM.Folder("Sub");
  shared.Folder("Dir");
  MappedDrive m('m', onM.Path());
  UncShare share("vardexsrv", "pub", shared.Path());
  FakeDrives drives({{'c', {DRIVE_FIXED, L""}}, {'m', {DRIVE_FIXED, L""}}});
  StartDialog();
  TDriveComboBox* combo = form_->DriveComboBox1;
  TDirectoryListBox* list = form_->DirectoryListBox1;

  list->SetDirectory("M:\\Sub");
  EXPECT_EQ(combo->Drive(), 'm');
  EXPECT_EQ(Shown(combo), "m: []");
  EXPECT_EQ(list->Directory(), Reported("M:\\Sub"));

  list->SetDirectory(share.Path() + "\\Dir");
  EXPECT_EQ(combo->Drive(), 0);
  EXPECT_EQ(Shown(combo), "") << "a UNC path has no drive";
  EXPECT_EQ(list->Directory(), Reported(share.Path() + "\\Dir"));
  EXPECT_EQ(SendMessageA(list->Handle(), LB_GETCOUNT, 0, 0), 2);

  // From the share, choosing a drive enters it.
  combo->SetFocus();
  PostMessageA(combo->Handle(), WM_CHAR, 'c', 1);
  Pump();
  EXPECT_EQ(combo->Drive(), 'c');
  EXPECT_EQ(DriveLetterOf(list->Directory()), 'c');
  // The other pair stayed where it was.
  EXPECT_EQ(form_->DriveComboBox2->Drive(), 'c');
}

TEST_F(DriveCombo, OpenListTakesEnterAndEscape) {
  TempDir onM;
  MappedDrive m('m', onM.Path());
  FakeDrives drives({{'c', {DRIVE_FIXED, L""}}, {'m', {DRIVE_FIXED, L""}}});
  StartDialog();
  TDriveComboBox* combo = form_->DriveComboBox1;
  combo->SetFocus();
  EXPECT_FALSE(combo->WantsKey(VK_ESCAPE));

  for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    SendMessageA(combo->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessageA(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(combo->WantsKey(key));
    EXPECT_FALSE(combo->WantsKey(VK_TAB));
    Press(key);
    EXPECT_FALSE(SendMessageA(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(app_->Terminated()) << "the key pressed no button";
    EXPECT_EQ(combo->Drive(), 'c');
  }
  // The open list applies each change of selection at once.
  SendMessageA(combo->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
  Press(VK_DOWN);
  EXPECT_EQ(combo->Drive(), 'm');
  EXPECT_EQ(form_->DirectoryListBox1->Directory(), Reported("m:\\"));
  Press(VK_ESCAPE);
  EXPECT_EQ(combo->Drive(), 'm');
  EXPECT_EQ(Shown(combo), "m: []") << "the selector shows the drive applied last";

  // With the list closed, Escape is the dialog's.
  Press(VK_ESCAPE);
  EXPECT_TRUE(app_->Terminated());
}

TEST_F(DriveCombo, PickingFromTheOpenListByMouseOrLetterApplies) {
  TempDir onM, onN;
  MappedDrive m('m', onM.Path());
  MappedDrive n('n', onN.Path());
  FakeDrives drives(
      {{'c', {DRIVE_FIXED, L""}}, {'m', {DRIVE_FIXED, L""}}, {'n', {DRIVE_FIXED, L""}}});
  StartDialog();
  TDriveComboBox* combo = form_->DriveComboBox1;
  combo->SetFocus();

  // A click on the entry of m: in the open list.
  SendMessageA(combo->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO info = {};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
  RECT r;
  SendMessageA(info.hwndList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  const LPARAM at = MAKELPARAM(r.left + 20, (r.top + r.bottom) / 2);
  PostMessageA(info.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(info.hwndList, WM_LBUTTONUP, 0, at);
  Pump();
  EXPECT_FALSE(SendMessageA(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(combo->Drive(), 'm');
  EXPECT_EQ(Shown(combo), "m: []");
  EXPECT_EQ(form_->DirectoryListBox1->Directory(), Reported("m:\\"));

  // A drive letter typed into the open list, then Enter.
  SendMessageA(combo->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
  PostMessageA(combo->Handle(), WM_CHAR, 'n', 1);
  Pump();
  Press(VK_RETURN);
  EXPECT_FALSE(SendMessageA(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(combo->Drive(), 'n');
  EXPECT_EQ(form_->DirectoryListBox1->Directory(), Reported("n:\\"));
  EXPECT_FALSE(app_->Terminated());
}

}  // namespace
