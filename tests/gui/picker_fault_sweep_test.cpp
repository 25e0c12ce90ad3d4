// Every call that the pickers make through the system seam, made to fail in
// turn, alone and together with every call after it: at start-up, on opening
// a folder in either list and on choosing a drive. The failure shows as the
// I/O error message, or not at all, and each list is left on a folder that
// exists and opens.
#include <algorithm>
#include <iostream>
#include <memory>
#include <set>

#include "base/exceptions.h"
#include "counted_seam.h"
#include "dir_fixture.h"
#include "gui_fixture.h"

namespace {

enum class Action { Start, OpenInList1, OpenInList2, ChooseDrive };

struct PickerCase {
  const char* name;
  Action action;
  CountedSeam::Failing failing;
};

void PrintTo(const PickerCase& c, std::ostream* out) { *out << c.name; }

// What the default exception display shows for an I/O error of any code.
bool IsInOutErrorText(const std::string& text) {
  static const std::set<std::string> texts = [] {
    std::set<std::string> all;
    for (unsigned long code = 0; code < 16384; ++code)
      all.insert(ExceptionDisplayText(InOutErrorMessage(code)));
    return all;
  }();
  return texts.count(text) != 0;
}

class PickerFaultSweep : public GuiTest, public ::testing::WithParamInterface<PickerCase> {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    tree_.Folder("A\\B\\Sub");
    onM_.Folder("Sub");
    AnswerDialogs();
  }
  void TearDown() override {
    seam_.reset();
    GuiTest::TearDown();
  }

  // A dialog started in A\B, both lists there, ready for the action.
  void Prepare() {
    form_ = Form1 = nullptr;
    app_.reset();
    app_ = std::make_unique<TApplication>();
    SetCurrentDirectoryA((tree_ / "A\\B").c_str());
    const Action action = GetParam().action;
    if (action == Action::Start) return;
    StartDialog();
    form_->DirectoryListBox1->SetDirectory(tree_ / "A\\B");
    form_->DirectoryListBox2->SetDirectory(tree_ / "A\\B");
    if (action == Action::ChooseDrive) {
      form_->DriveComboBox1->SetFocus();
      return;
    }
    TDirectoryListBox* list = form_->DirectoryListBox1;
    if (action == Action::OpenInList2) {
      Click(form_->Button3);
      list = form_->DirectoryListBox2;
    }
    Pump();
    const std::vector<std::string> entries = Entries(list);
    const auto sub = std::find(entries.begin(), entries.end(), "Sub");
    ASSERT_NE(sub, entries.end());
    SendMessageA(list->Handle(), LB_SETCURSEL, static_cast<WPARAM>(sub - entries.begin()), 0);
    list->SetFocus();
  }

  void Act() {
    switch (GetParam().action) {
      case Action::Start:
        StartDialog();
        break;
      case Action::OpenInList1:
      case Action::OpenInList2:
        Press(VK_RETURN);
        break;
      case Action::ChooseDrive:
        Press(VK_DOWN);  // from C: to M:
        break;
    }
  }

  // One run, call `k` failing (none for 0); what it broke, "" for nothing.
  std::string Run(size_t k) {
    Prepare();
    const size_t seen = Dialogs().size();
    seam_->Restart(k, GetParam().failing);
    Act();
    seam_->Stop();
    ++runs_;
    std::string broken;
    const auto fail = [&broken](const std::string& what) { broken += "\n  " + what; };
    if (Dialogs().size() > seen + 1) fail("more than one message");
    for (size_t i = seen; i < Dialogs().size(); ++i)
      if (Dialogs()[i].caption != app_->Title() || !IsInOutErrorText(Dialogs()[i].text))
        fail("\"" + Dialogs()[i].caption + "\": " + Dialogs()[i].text);
    for (TDirectoryListBox* list : {form_->DirectoryListBox1, form_->DirectoryListBox2}) {
      const std::string folder = list->Directory();
      const DWORD attributes = GetFileAttributesA(folder.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        fail(list->Name + " shows \"" + folder + "\", no folder");
      else if (!SetCurrentDirectoryA(folder.c_str()))
        fail(list->Name + " shows \"" + folder + "\", which does not open");
    }
    return broken;
  }

  TempDir tree_, onM_;
  MappedDrive m_{'m', onM_.Path()};
  FakeDrives drives_{{{'c', {DRIVE_FIXED, L""}}, {'m', {DRIVE_FIXED, L"M"}}}};
  // Over the fake drives.
  std::unique_ptr<CountedSeam> seam_ = std::make_unique<CountedSeam>();
  size_t runs_ = 0;
};

TEST_P(PickerFaultSweep, EveryCallFailingShowsAnInOutErrorAndLeavesFoldersThatOpen) {
  ASSERT_EQ(Run(0), "") << "nothing failing";
  const size_t n = seam_->Count();
  ASSERT_GT(n, 0u);
  size_t broken = 0;
  for (size_t k = 1; k <= n; ++k) {
    const std::string what = Run(k);
    if (what.empty()) continue;
    ++broken;
    ADD_FAILURE() << "k = " << k << ", call " << Describe(seam_->Log().at(k - 1)) << ":" << what;
  }
  std::cout << "fault sweep of the pickers (" << GetParam().name << "): " << n << " call points, "
            << runs_ << " runs, " << broken << " broken" << std::endl;
}

constexpr auto kOnce = CountedSeam::Failing::Once;
constexpr auto kFromThenOn = CountedSeam::Failing::FromThenOn;

INSTANTIATE_TEST_SUITE_P(
    Table, PickerFaultSweep,
    ::testing::Values(
        PickerCase{"StartOneCall", Action::Start, kOnce},
        PickerCase{"StartEveryCallFromThenOn", Action::Start, kFromThenOn},
        PickerCase{"OpenInList1OneCall", Action::OpenInList1, kOnce},
        PickerCase{"OpenInList1EveryCallFromThenOn", Action::OpenInList1, kFromThenOn},
        PickerCase{"OpenInList2OneCall", Action::OpenInList2, kOnce},
        PickerCase{"OpenInList2EveryCallFromThenOn", Action::OpenInList2, kFromThenOn},
        PickerCase{"ChooseDriveOneCall", Action::ChooseDrive, kOnce},
        PickerCase{"ChooseDriveEveryCallFromThenOn", Action::ChooseDrive, kFromThenOn}),
    [](const ::testing::TestParamInfo<PickerCase>& info) { return info.param.name; });

// What the sweep found: a current directory that the system could not report
// left a list on the empty path, which the run reads as the root of the
// current drive. Now creation falls back on the program's folder, and
// opening a folder or a drive raises the I/O error and keeps the list.
DWORD WINAPI CurrentDirectoryUnknown(DWORD, LPWSTR) {
  SetLastError(ERROR_ACCESS_DENIED);
  return 0;
}

TEST_F(GuiTest, CurrentDirectoryThatCannotBeReportedLeavesEachListOnAFolder) {
  TempDir tree, onM;
  tree.Folder("Sub");
  MappedDrive m('m', onM.Path());
  FakeDrives drives({{'c', {DRIVE_FIXED, L""}}, {'m', {DRIVE_FIXED, L"M"}}});
  AnswerDialogs();
  {
    ScopedSystemApi seam;
    Sys().GetCurrentDirectory = CurrentDirectoryUnknown;
    Application->CreateForm(Form1);
  }
  form_ = Form1;
  const std::string& exe = app_->ExeName();
  EXPECT_EQ(form_->DirectoryListBox1->Directory(), exe.substr(0, exe.rfind('\\')));
  form_->Show();
  Pump();
  TDirectoryListBox* list = form_->DirectoryListBox1;
  list->SetDirectory(tree.Path());
  Pump();
  const std::vector<std::string> entries = Entries(list);
  const auto sub = std::find(entries.begin(), entries.end(), "Sub");
  ASSERT_NE(sub, entries.end());
  SendMessageA(list->Handle(), LB_SETCURSEL, static_cast<WPARAM>(sub - entries.begin()), 0);

  ScopedSystemApi seam;
  Sys().GetCurrentDirectory = CurrentDirectoryUnknown;
  list->SetFocus();
  Press(VK_RETURN);
  form_->DriveComboBox1->SetFocus();
  Press(VK_DOWN);  // to M:
  ASSERT_EQ(Dialogs().size(), 2u);
  for (const SeenDialog& d : Dialogs()) EXPECT_EQ(d.text, "File access denied.");
  EXPECT_EQ(list->Directory(), tree.Path());
  EXPECT_EQ(CurrentDir(), tree.Path());
}

}  // namespace
