// A drive selector: one entry per present drive. Linked to a folder list, it
// moves that list to another drive.
#pragma once

#include "toolkit/control.h"

class TDirectoryListBox;

class TDriveComboBox : public TControl {
 public:
  explicit TDriveComboBox(TControl* parent);

  // The selected drive letter in lower case, or 0 when none is selected.
  char Drive() const { return drive_; }
  TDirectoryListBox* DirList() const { return dirList_; }
  void SetDirList(TDirectoryListBox* list);

 private:
  TDirectoryListBox* dirList_ = nullptr;
  char drive_ = 0;
};
