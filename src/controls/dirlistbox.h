// A folder list: the chain from the volume's top down to the chosen
// directory, then its subfolders. Its directory is the chosen directory; every
// change of it leaves the process's current directory there. The entries are
// read when something first draws, reads or uses them, so a directory that is
// replaced before anyone looks is never listed.
#pragma once

#include <string>
#include <vector>

#include "controls/control.h"
#include "files/dirrules.h"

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

  // Links a drive selector to this list: the selector shows the list's
  // drive, and a drive the user chooses on it moves the list there.
  void SetDriveCombo(TDriveComboBox* combo);

  // Enter opens the highlighted entry; Escape and Tab are the form's.
  bool WantsKey(WPARAM key) const override { return key == VK_RETURN; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool HandleNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  // Selecting a drive: the process enters `letter`, and with `rebuild` the
  // current folder there becomes the chosen directory. Nothing happens when
  // the list is on that drive already. A SetDirectory that changes drives
  // holds the rebuild back: it goes on into its own folder. Raises
  // EInOutError when the drive cannot be entered.
  void SelectDrive(char letter, bool rebuild);
  // The chosen directory has changed: its entries are due.
  void DirectoryChanged();
  void BuildEntries();
  void Draw(const DRAWITEMSTRUCT& item);

  TDriveComboBox* driveCombo_ = nullptr;
  std::string directory_;
  DWORD volumeFlags_ = FILE_CASE_PRESERVED_NAMES;
  std::vector<FolderEntry> entries_;
  bool entriesDue_ = true;  // entries_ and the window's items are of an earlier directory
};
