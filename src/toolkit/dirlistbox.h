// A folder list: the chain from the volume's top down to the chosen
// directory, then its subfolders. Its directory is the chosen directory; every
// change of it leaves the process's current directory there. The entries are
// read when something first draws, reads or uses them, so a directory that is
// replaced before anyone looks is never listed.
#pragma once

#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/dirrules.h"

class TDriveComboBox;

class TDirectoryListBox : public TControl {
 public:
  explicit TDirectoryListBox(TControl* parent);

  const std::string& Directory() const { return directory_; }
  // Opens the folder that `path` denotes; raises EInOutError when the process
  // cannot change into it, and then keeps its directory and entries.
  void SetDirectory(const std::string& path);
  // Opens the highlighted entry, as a double click or Enter does.
  void OpenHighlighted();

  TNotifyEvent OnChange;

  // Enter opens the highlighted entry; Escape and Tab are the form's.
  bool WantsKey(WPARAM key) const override { return key == VK_RETURN; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool HandleNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  friend class TDriveComboBox;
  // The linked drive selector has selected another drive: the current folder
  // of that drive becomes the chosen directory, unless a SetDirectory that is
  // under way goes on into its own folder.
  void DriveSelected(char letter);
  // The chosen directory has changed: its entries are due.
  void DirectoryChanged();
  void BuildEntries();
  void Draw(const DRAWITEMSTRUCT& item);

  TDriveComboBox* driveCombo_ = nullptr;
  std::string directory_;
  DWORD volumeFlags_ = FILE_CASE_PRESERVED_NAMES;
  std::vector<FolderEntry> entries_;
  bool entriesDue_ = true;  // entries_ and the window's items are of an earlier directory
  bool settingDirectory_ = false;
};

// The process's current directory as the system reports it.
std::string CurrentDirectory();

// Changes the process's current directory; raises EInOutError on failure.
void ChangeDirectory(const std::string& path);

// The file-system flags of the volume that holds a full path; a volume that
// cannot be read counts as one that preserves case and ignores it. Never
// brings up a system prompt for a missing medium.
DWORD VolumeFlags(const std::string& path);
