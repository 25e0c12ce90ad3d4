#include "controls/dirlistbox.h"

#include <cstring>
#include <cwchar>

#include "base/exceptions.h"
#include "base/strutils.h"
#include "controls/application.h"
#include "controls/drivecombobox.h"
#include "controls/fileglyphs.h"
#include "controls/form.h"
#include "controls/itemlist.h"
#include "files/fileops.h"
#include "files/filesearch.h"
#include "files/names.h"
#include "files/sysapi.h"

namespace {

const int kItemHeight = 16;
const int kIndent = 10;  // per level, in layout pixels

// The subfolders of a directory, without "." and "..", without hidden and
// system folders. Read straight from the system, not through Sys(): tests of
// the setup run watch every search made through the seam, and the list's own
// reading is not part of a run. Names are read as they are: a best-fit
// spelling could name another folder.
std::vector<Subfolder> Subfolders(const std::string& directory) {
  std::vector<Subfolder> names;
  const std::string pattern = directory + (EndsInBackslash(directory) ? "*.*" : "\\*.*");
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(WidePath(pattern).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const wchar_t* name = data.cFileName;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !SearchAdmits(data.dwFileAttributes, faDirectory) || std::wcscmp(name, L".") == 0 ||
        std::wcscmp(name, L"..") == 0)
      continue;
    // Plain ASCII, as most names are, is spelled alike in every code page.
    const wchar_t* c = name;
    while (*c && *c < 0x80) ++c;
    if (*c == L'\0') {
      names.emplace_back(std::string(name, c));
      continue;
    }
    bool exact = false;
    std::string ansi = ToAnsi(name, exact);
    if (exact) names.emplace_back(std::move(ansi));
    else names.emplace_back(std::move(ansi), name, ShortName(directory, name));
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return names;
}

// The path with its short names replaced by the names as they are; the path
// itself where the system cannot tell.
std::wstring LongPath(const std::string& path) {
  const std::wstring wide = WidePath(path);
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetLongPathNameW(wide.c_str(), buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : wide;
}

// Chain entries that are short names of folders whose names the code page
// cannot spell show the names as they are.
void ShowRealChainNames(std::vector<FolderEntry>& entries) {
  for (size_t i = 1; i < entries.size() && entries[i].picture != FolderPicture::Closed; ++i) {
    FolderEntry& e = entries[i];
    if (e.text.find('~') == std::string::npos) continue;  // no short name
    const std::wstring path = LongPath(e.path);
    const size_t sep = path.rfind(L'\\');
    const std::wstring name = path.substr(sep == std::wstring::npos ? 0 : sep + 1);
    bool exact = false;
    std::string spelled = ToAnsi(name.c_str(), exact);
    if (exact) continue;
    // Spelled as the subfolder entry that opened it is: the same item text.
    e.text = std::move(spelled);
    e.realName = name;
  }
}

// What an entry shows, and what its item holds for a screen reader to read:
// the folder's name as it is.
std::wstring ShownName(const FolderEntry& e) {
  return e.realName.empty() ? WidePath(e.text) : e.realName;
}

// Messages through which the list's items are drawn, read or acted on: paint
// and print, focus, keys, clicks, scrolling, accessibility, and every
// list-box request (another program may read the items too).
bool UsesEntries(UINT msg) {
  switch (msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_GETOBJECT:
      return true;
    default:
      return msg >= LB_ADDSTRING && msg <= LB_GETLISTBOXINFO;
  }
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(TControl* parent) : TControl(parent) {
  TabStop = true;
  CreateStandard("LISTBOX",
                 WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY |
                     LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                 WS_EX_CLIENTEDGE, "");
  // At creation the list shows the process's current directory, changing nothing.
  directory_ = CurrentDirectory();
  // Where the system cannot say, the program's own folder: a list on no
  // folder would hand its users a path that names the drive's root.
  if (directory_.empty() && Application) {
    const std::string& exe = Application->ExeName();
    const size_t sep = LastSeparator(exe);
    if (sep != std::string::npos) directory_ = exe.substr(0, sep);
    // A drive's root keeps its backslash.
    if (DriveLetterOf(directory_) && directory_ == DrivePart(directory_))
      directory_ = VolumeRoot(directory_);
  }
  volumeFlags_ = VolumeFlags(directory_);
}

void TDirectoryListBox::SetDirectory(const std::string& path) {
  if (path.empty() || SameDirectory(path, directory_, volumeFlags_)) return;

  // Prove that the folder can be entered before anything changes: change
  // into it and back. The folder it turned out to be is the one opened below,
  // so a relative path means the same folder throughout.
  const std::string before = CurrentDirectory();
  ChangeDirectory(path);
  DWORD error = 0;
  const std::string target = CurrentDirectory(&error);
  Sys().SetCurrentDirectory(before.c_str());  // fails only when `before` is gone
  // The system cannot say which folder that was: nothing changes.
  if (target.empty()) throw EInOutError(error);

  // Another drive: the selector shows it, and the process enters it, before
  // the folder itself. A selector that shows that drive already has entered
  // it; a UNC path has no drive to show.
  if (driveCombo_ && !AsciiSameText(DrivePart(target).c_str(), DrivePart(directory_).c_str())) {
    const char letter = DriveLetterOf(target);
    const bool enter = letter && letter != driveCombo_->Drive();
    driveCombo_->ShowDrive(letter);
    if (enter) SelectDrive(letter, false);
  }
  ChangeDirectory(target);
  // As the system spells it now; where it cannot say, the folder just entered.
  const std::string entered = CurrentDirectory();
  directory_ = entered.empty() ? target : entered;
  DirectoryChanged();
  if (OnChange) OnChange(this);
}

void TDirectoryListBox::SetDriveCombo(TDriveComboBox* combo) {
  driveCombo_ = combo;
  combo->ShowDrive(DriveLetterOf(directory_));
  combo->OnChange = [this](TObject*) { SelectDrive(driveCombo_->Drive(), true); };
}

void TDirectoryListBox::SelectDrive(char letter, bool rebuild) {
  if (letter == DriveLetterOf(directory_)) return;
  ChangeDirectory(std::string(1, letter) + ":");
  if (!rebuild) return;
  DWORD error = 0;
  const std::string entered = CurrentDirectory(&error);
  if (entered.empty()) {
    // Which folder of the drive the process is in is unknown: back to the
    // list's own, which stays.
    Sys().SetCurrentDirectory(directory_.c_str());
    throw EInOutError(error);
  }
  directory_ = entered;
  DirectoryChanged();
  if (OnChange) OnChange(this);
}

void TDirectoryListBox::OpenHighlighted() {
  if (entriesDue_) BuildEntries();
  const int index = ListBoxView(Handle()).Selected();
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
  const FolderEntry& e = entries_[static_cast<size_t>(index)];
  if (e.path.empty()) {
    std::wstring folder = LongPath(directory_);
    if (!EndsInBackslash(directory_)) folder += L'\\';
    folder += e.realName;
    throw EWideMessage(L"The folder \"" + folder +
                       L"\" cannot be opened by this program: its name has characters outside the "
                       L"system's code page, and the volume keeps no short name for it. Rename the "
                       L"folder, or move the library to another folder.");
  }
  // A copy: opening rebuilds the entries.
  const std::string path = e.path;
  SetDirectory(path);
}

void TDirectoryListBox::DirectoryChanged() {
  // The volume's case rules now: the next SetDirectory compares with them.
  volumeFlags_ = VolumeFlags(directory_);
  entriesDue_ = true;
  InvalidateRect(Handle(), nullptr, TRUE);  // a shown list paints, and so lists, anew
}

void TDirectoryListBox::BuildEntries() {
  entriesDue_ = false;  // first: what the list box sends itself meanwhile comes back here
  entries_ = FolderEntries(directory_, Subfolders(directory_), volumeFlags_);
  ShowRealChainNames(entries_);
  // Straight to the list box's own procedure: these requests need nothing of
  // ours, and a folder of many subfolders makes many of them.
  Default(WM_SETREDRAW, FALSE, 0);
  Default(LB_RESETCONTENT, 0, 0);
  std::vector<std::wstring> names;
  size_t textBytes = 0;
  for (const FolderEntry& e : entries_) {
    names.push_back(ShownName(e));
    textBytes += (names.back().size() + 1) * sizeof(wchar_t);
  }
  // Room for every item at once, not grown item by item.
  Default(LB_INITSTORAGE, entries_.size(), static_cast<LPARAM>(textBytes));
  int current = 0;
  for (size_t n = 0; n < entries_.size(); ++n) {
    const LRESULT i = Default(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[n].c_str()));
    if (entries_[n].picture == FolderPicture::Current) current = static_cast<int>(i);
  }
  Default(LB_SETCURSEL, static_cast<WPARAM>(current), 0);
  Default(WM_SETREDRAW, TRUE, 0);
  InvalidateRect(Handle(), nullptr, TRUE);
}

LRESULT TDirectoryListBox::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (entriesDue_ && UsesEntries(msg)) BuildEntries();
  switch (msg) {
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        OpenHighlighted();
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == '\r') return 0;  // Enter was handled as a key
      break;
    case WM_LBUTTONDBLCLK: {
      const LRESULT result = Default(msg, wParam, lParam);
      // Only a double click on an entry opens it, not one below the last.
      const LRESULT hit = SendMessageA(Handle(), LB_ITEMFROMPOINT, 0, lParam);
      if (HIWORD(hit) == 0) OpenHighlighted();
      return result;
    }
    default:
      break;
  }
  return TControl::HandleMessage(msg, wParam, lParam);
}

bool TDirectoryListBox::HandleNotification(UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
  TForm* form = Form();
  const int height = form ? form->Scale(kItemHeight) : kItemHeight;
  return AnswerOwnerDraw(msg, lParam, height, height,
                         [this](const DRAWITEMSTRUCT& item) { Draw(item); }, result);
}

void TDirectoryListBox::Draw(const DRAWITEMSTRUCT& item) {
  if (item.itemID >= entries_.size()) return DrawFileItem(item, 0, 0, nullptr, L"");
  const FolderEntry& e = entries_[item.itemID];
  DrawFileItem(item, 2 + e.level * Form()->Scale(kIndent), item.rcItem.bottom - item.rcItem.top,
               [&e](HDC dc, const RECT& box) { DrawFolderPicture(dc, box, e.picture); },
               ShownName(e).c_str(), !e.realName.empty());
}
