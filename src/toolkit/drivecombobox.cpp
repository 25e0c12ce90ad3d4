/*
 * Creates the selector's window and links it both ways with a folder list.
 */
#include "toolkit/drivecombobox.h"

#include "toolkit/dirlistbox.h"

TDriveComboBox::TDriveComboBox(TControl* parent) : TControl(parent) {
  TabStop = true;
  CreateStandard("COMBOBOX", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, "");
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list) {
  dirList_ = list;
  // `list` must not be null.
  list->driveCombo_ = this;
}
