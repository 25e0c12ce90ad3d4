/*
 * Creates the list's window and changes the chosen directory, which is the process's current
 * directory as the system reports it.
 */
#include "toolkit/dirlistbox.h"

#include "toolkit/exceptions.h"
#include "toolkit/sysapi.h"

namespace {

std::string CurrentDirectory() {
  char buffer[MAX_PATH + 1] = {};
  Sys().GetCurrentDirectory(MAX_PATH, buffer);
  return buffer;
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(TControl* parent) : TControl(parent) {
  TabStop = true;
  CreateStandard("LISTBOX",
                 WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                 WS_EX_CLIENTEDGE, "");
  directory_ = CurrentDirectory();
}

void TDirectoryListBox::SetDirectory(const std::string& path) {
  // No change, so no OnChange.
  if (path.empty() || path == directory_) return;
  if (!Sys().SetCurrentDirectory(path.c_str())) throw EInOutError(Sys().GetLastError());
  // Read back because `path` may be relative or spelled differently.
  directory_ = CurrentDirectory();
  if (OnChange) OnChange(this);
}
