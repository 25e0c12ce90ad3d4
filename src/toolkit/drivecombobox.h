// A drive selector: one entry per present drive, with a picture of its type.
// Linked to a folder list, it moves that list to another drive; every change
// of its selection applies at once.
#pragma once

#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/dirrules.h"

class TDirectoryListBox;

class TDriveComboBox : public TControl {
 public:
  explicit TDriveComboBox(TControl* parent);

  // The selected drive letter in lower case, or 0 when none is selected.
  char Drive() const { return drive_; }
  // Selects a drive as the user does: the linked folder list moves to the
  // system's current folder on it. Raises EInOutError when the drive cannot
  // be entered; the selector then shows the drive all the same.
  void SetDrive(char letter);

  TDirectoryListBox* DirList() const { return dirList_; }
  void SetDirList(TDirectoryListBox* list);

  // Enter and Escape close the open drop-down list; with the list closed they
  // are the form's.
  bool WantsKey(WPARAM key) const override;

 protected:
  bool HandleNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  friend class TDirectoryListBox;
  struct Entry {
    char letter;
    DriveKind kind;
  };

  // The folder list is going into `directory`: select its drive, or none for
  // a UNC path.
  void FollowDirectory(const std::string& directory);
  // Selects the entry of a drive (none for 0) and changes nothing else.
  void ShowDrive(char letter);
  void BuildEntries();
  void Draw(const DRAWITEMSTRUCT& item);

  TDirectoryListBox* dirList_ = nullptr;
  std::vector<Entry> entries_;
  char drive_ = 0;
  bool selEndOk_ = false;
};
