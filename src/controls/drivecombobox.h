// A drive selector: one entry per present drive, with a picture of its type.
// A view: it shows a drive, and tells through OnChange that the user chose
// one; every change of its selection applies at once. A folder list that it
// is linked to (TDirectoryListBox::SetDriveCombo) acts on that.
#pragma once

#include <string>
#include <vector>

#include "controls/control.h"
#include "files/dirrules.h"

class TDriveComboBox : public TControl {
 public:
  explicit TDriveComboBox(TControl* parent);

  // The selected drive letter in lower case, or 0 when none is selected.
  char Drive() const { return drive_; }
  // Selects a drive as the user does: shows it, then raises OnChange unless
  // it was shown already. What OnChange raises (a linked folder list's
  // EInOutError for a drive that cannot be entered) passes on; the selector
  // shows the drive all the same.
  void SetDrive(char letter);
  // Shows the entry of a drive (none for 0) and changes nothing else.
  void ShowDrive(char letter);

  TNotifyEvent OnChange;

  // Enter and Escape close the open drop-down list; with the list closed they
  // are the form's.
  bool WantsKey(WPARAM key) const override;

 protected:
  bool HandleNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  struct Entry {
    char letter;
    DriveKind kind;
  };

  void BuildEntries();
  void Draw(const DRAWITEMSTRUCT& item);

  std::vector<Entry> entries_;
  char drive_ = 0;
  bool selEndOk_ = false;
};
