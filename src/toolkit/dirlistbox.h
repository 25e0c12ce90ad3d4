// A folder list: the chain from the volume's top down to the chosen
// directory, then its subfolders. Its directory is the chosen directory.
#pragma once

#include <string>

#include "toolkit/control.h"

class TDriveComboBox;

class TDirectoryListBox : public TControl {
 public:
  explicit TDirectoryListBox(TControl* parent);

  const std::string& Directory() const { return directory_; }
  // Opens the folder that `path` denotes; raises EInOutError when the process
  // cannot change into it.
  void SetDirectory(const std::string& path);

  TNotifyEvent OnChange;

 private:
  friend class TDriveComboBox;
  TDriveComboBox* driveCombo_ = nullptr;
  std::string directory_;
};
