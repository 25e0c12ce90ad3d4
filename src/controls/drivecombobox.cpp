/*
 * Keeps a drop-down list of the drives present and one current drive letter. The constructor
 * creates the window, fills it and shows the drive of the process's current directory. After that,
 * a choice by the user arrives as a reflected WM_COMMAND and goes through SetDrive, which records
 * the letter, moves the selection and raises OnChange; ShowDrive does the first two silently.
 * Entry n of entries_ is item n of the window, and selecting and drawing rely on that.
 */
#include "controls/drivecombobox.h"

#include <algorithm>

#include "base/strutils.h"
#include "controls/fileglyphs.h"
#include "controls/form.h"
#include "controls/itemlist.h"
#include "files/fileops.h"
#include "files/names.h"
#include "files/sysapi.h"

namespace {

const int kItemHeight = 16;
const int kFieldHeight = 13;  // the selection field: one line of the dialog font
const int kDroppedItems = 8;  // entries the open list shows without scrolling

char Lower(char letter) { return AsciiLowerCase(std::string(1, letter))[0]; }

// The volume label of a drive, "" when it cannot be read. A drive without a
// medium fails at once instead of asking the user to insert one.
std::wstring VolumeLabel(const std::string& root) {
  wchar_t label[MAX_PATH + 1] = {};
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const BOOL ok = Sys().GetVolumeInformation(WidePath(root).c_str(), label, MAX_PATH + 1, nullptr,
                                             nullptr, nullptr, nullptr, 0);
  SetErrorMode(oldMode);
  return ok ? label : L"";
}

// The network name that a drive is connected to, "" when none is known.
std::wstring NetworkName(char letter) {
  const std::wstring local = {static_cast<wchar_t>(letter), L':'};
  std::wstring remote(MAX_PATH, L'\0');
  DWORD length = static_cast<DWORD>(remote.size());
  DWORD status = Sys().WNetGetConnection(local.c_str(), &remote[0], &length);
  // A name too long for MAX_PATH characters yields ERROR_MORE_DATA with the needed size in length,
  // so the buffer is resized to that and the call repeated.
  if (status == ERROR_MORE_DATA) {
    remote.assign(length, L'\0');
    status = Sys().WNetGetConnection(local.c_str(), &remote[0], &length);
  }
  if (status != NO_ERROR) return L"";
  remote.resize(remote.find(L'\0'));
  return remote;
}

}  // namespace

TDriveComboBox::TDriveComboBox(TControl* parent) : TControl(parent) {
  TabStop = true;
  CreateStandard(
      "COMBOBOX",
      WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
      0, "");
  BuildEntries();
  // At creation the selector shows the drive of the process's current
  // directory, changing nothing.
  ShowDrive(DriveLetterOf(CurrentDirectory()));
}

void TDriveComboBox::BuildEntries() {
  const DWORD present = Sys().GetLogicalDrives();
  // Bit i of the mask stands for the letter 'a' + i: a mask of 0x0C lists c and d. A drive whose
  // type has no DriveKind is skipped before either list grows, which keeps entries_ and the
  // window's items in step.
  for (int i = 0; i < 26; ++i) {
    if (!(present & (1u << i))) continue;
    const char letter = static_cast<char>('a' + i);
    const std::string root = std::string(1, letter) + ":\\";
    const std::optional<DriveKind> kind = DriveKindOf(Sys().GetDriveType(root.c_str()));
    if (!kind) continue;
    std::wstring network, label;
    if (*kind == DriveKind::Network) network = NetworkName(letter);
    if (ShowsLabel(*kind) && network.empty()) label = VolumeLabel(root);
    const std::wstring text = DriveEntryText(letter, *kind, label, network);
    SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    entries_.push_back({letter, *kind});
  }
}

// With entries a, c and d, 'D' becomes 'd' and selects index 2. A letter without an entry, or 0,
// gives -1, which clears the selection. CB_SETCURSEL sends no CBN_SELCHANGE, so a folder list can
// call this without being called back.
void TDriveComboBox::ShowDrive(char letter) {
  drive_ = letter ? Lower(letter) : 0;
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [this](const Entry& e) { return e.letter == drive_; });
  const int index = it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
  if (ComboBoxView(Handle()).Selected() != index)
    SendMessageA(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TDriveComboBox::SetDrive(char letter) {
  letter = Lower(letter);
  // One choice can arrive twice, through CBN_SELCHANGE and CBN_CLOSEUP; this test makes it a
  // single OnChange.
  if (drive_ && letter == drive_) return;
  ShowDrive(letter);
  // drive_ must be set by now: the linked folder list's handler reads it through Drive().
  if (OnChange) OnChange(this);
}

bool TDriveComboBox::WantsKey(WPARAM key) const {
  return (key == VK_RETURN || key == VK_ESCAPE) && SendMessageA(Handle(), CB_GETDROPPEDSTATE, 0, 0);
}

bool TDriveComboBox::HandleNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND:
      switch (HIWORD(wParam)) {
        case CBN_SELCHANGE: {
          const int index = ComboBoxView(Handle()).Selected();
          if (index >= 0 && static_cast<size_t>(index) < entries_.size())
            SetDrive(entries_[static_cast<size_t>(index)].letter);
          return true;
        }
        case CBN_DROPDOWN: {
          // A combo box takes the height it is given as that of its open
          // list; the description's height is that of the closed selector.
          const RECT r = Bounds();
          // Between 1 and 8 rows: 3 drives give 3, 12 give 8, none gives 1. With a closed height
          // of 21 and rows of 16, 3 drives make 21 + 48 + 2 = 71 pixels.
          const int items = std::max(1, std::min(kDroppedItems, static_cast<int>(entries_.size())));
          const int item = static_cast<int>(SendMessageA(Handle(), CB_GETITEMHEIGHT, 0, 0));
          SetWindowPos(Handle(), nullptr, 0, 0, r.right - r.left,
                       r.bottom - r.top + items * item + 2,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
          return true;
        }
        case CBN_SELENDOK:
          selEndOk_ = true;
          return true;
        case CBN_SELENDCANCEL:
          selEndOk_ = false;
          return true;
        case CBN_CLOSEUP: {
          const int index = ComboBoxView(Handle()).Selected();
          // After a cancel the selection returns to drive_, the drive last applied, which may be
          // one that CBN_SELCHANGE set while the list was open.
          if (selEndOk_ && index >= 0 && static_cast<size_t>(index) < entries_.size())
            SetDrive(entries_[static_cast<size_t>(index)].letter);
          else
            ShowDrive(drive_);
          return true;
        }
        default:
          return false;
      }
    default: {
      TForm* form = Form();
      auto scaled = [form](int v) { return form ? form->Scale(v) : v; };
      return AnswerOwnerDraw(msg, lParam, scaled(kItemHeight), scaled(kFieldHeight),
                             [this](const DRAWITEMSTRUCT& item) { Draw(item); }, result);
    }
  }
}

void TDriveComboBox::Draw(const DRAWITEMSTRUCT& item) {
  // An empty field has itemID -1, which as an unsigned number lies above every index, so just
  // background and focus are drawn.
  if (item.itemID >= entries_.size()) return DrawFileItem(item, 0, 0, nullptr, L"");
  // The picture is never taller than its row: before scaling, a field 13 pixels high gets 13, a
  // list row of 16 gets 16.
  const int side = std::min<int>(item.rcItem.bottom - item.rcItem.top, Form()->Scale(kItemHeight));
  const std::wstring text = ComboBoxView(Handle()).WideText(static_cast<int>(item.itemID));
  bool spelled = false;
  ToAnsi(text.c_str(), spelled);
  const DriveKind kind = entries_[item.itemID].kind;
  DrawFileItem(item, 2, side, [kind](HDC dc, const RECT& box) { DrawDrivePicture(dc, box, kind); },
               text.c_str(), !spelled);
}
