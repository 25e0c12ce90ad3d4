// In-process tests of the dialog: a real application object and the real
// dialog, driven with window messages through the layer's own dispatch.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/application.h"
#include "controls/itemlist.h"
#include "dialog_answerer.h"
#include "wizard/umain.h"

// A temporary folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  // In the system's temporary folder, or in `parent`.
  explicit TempDir(const std::string& parent = "");
  ~TempDir();
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }
  // Creates a file (and its folders) with the given contents.
  void File(const std::string& relative, const std::string& contents = "x") const;
  void Folder(const std::string& relative) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);

// Files and folders named through the wide file API, as another program or a
// zip tool with another code page makes them.
std::wstring Wide(const std::string& ansi);
void WideFile(const std::wstring& path, const std::string& contents);
void WideFolder(const std::wstring& path);
// Whether a path of the code page and a wide path name the same folder or
// file: same volume, same file index.
bool SameFolder(const std::string& a, const std::wstring& b);
bool Exists(const std::string& path);

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the dialog as the program does, shows it and lets it settle.
  TForm1* StartDialog();
  // The dialog (started if it is not yet) with both folders opened, on the
  // page of "Run setup!".
  TForm1* ToRunPage(const std::string& components, const std::string& system);
  void Pump();

  // A key press to the focused window (the active one when none has the
  // focus), with the given modifiers (VK_SHIFT, VK_CONTROL, VK_MENU) held.
  void Press(WPARAM key, std::vector<int> modifiers = {});
  void Click(TButton* button);
  // A mouse click on the middle of the tab shown at `index` of the strip.
  void ClickTab(int index);

  // The tab strip as it stands: the tab texts and the selected one's index.
  std::vector<std::string> Tabs() const;
  int SelectedTab() const;
  // The one visible page, or null when none or more than one is visible.
  TTabSheet* VisiblePage() const;
  HWND Focus() const { return GetFocus(); }

  // What a picker shows: a list's entries and its highlighted one (-1 for
  // none), a selector's entries and the text of its shown one ("" for none).
  static std::vector<std::string> Entries(const TDirectoryListBox* list) {
    return ListBoxView(list->Handle()).Texts();
  }
  static int Highlighted(const TDirectoryListBox* list) {
    return ListBoxView(list->Handle()).Selected();
  }
  static std::vector<std::string> Entries(const TDriveComboBox* combo) {
    return ComboBoxView(combo->Handle()).Texts();
  }
  static std::string Shown(const TDriveComboBox* combo) {
    return ComboBoxView(combo->Handle()).SelectedText();
  }
  // The process's current directory, as the system reports it.
  static std::string CurrentDir();

  // Every modal message dialog (of the layer, or the system's message box) is
  // read and answered with "OK" as soon as it shows. A test that expects
  // some says so here; `onShow` runs for each while it is still open.
  void AnswerDialogs(std::function<void(const SeenDialog&)> onShow = nullptr);
  const std::vector<SeenDialog>& Dialogs() const;
  DialogAnswerer& Answerer() { return *answerer_; }

  std::unique_ptr<TApplication> app_;
  TForm1* form_ = nullptr;
  std::string startDir_;

 private:
  std::unique_ptr<DialogAnswerer> answerer_;
  bool expectDialogs_ = false;
};
