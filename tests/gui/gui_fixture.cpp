/*
 * Builds the surroundings a GUI test runs in and takes them down again. SetUp creates the
 * application and the dialog answerer, StartDialog puts the form on screen, and the input helpers
 * feed it key and mouse messages and then pump the queue, so a test can check the result as soon
 * as they return. TearDown reports messages the test did not expect and resets the state shared by
 * the process: the system seam, Form1, the keyboard state and the current directory. The free
 * functions and TempDir make, compare and delete real files and folders for these tests.
 */
#include "gui_fixture.h"

#include "files/sysapi.h"

#include <commctrl.h>

#include <atomic>

namespace {

// Wide calls: a test may leave names that the code page cannot spell.
void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      // Following these two entries would recurse into the same folder or climb out of the tree.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      // Clears read-only, which would make the deletion below fail.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL |
                                            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY));
      // A folder that is a reparse point is removed as a link, without descending, so the contents
      // of its target stay.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        RemoveTree(child);
      else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveDirectoryW(child.c_str());
      else
        DeleteFileW(child.c_str());
    } while (FindNextFileW(h, &data));
    // The search handle keeps the folder in use, so it is closed before the folder itself is
    // removed.
    FindClose(h);
  }
  RemoveDirectoryW(path.c_str());
}

void RemoveTree(const std::string& path) { RemoveTree(Wide(path)); }

}  // namespace

std::wstring Wide(const std::string& ansi) {
  // One unit per byte plus the terminator. For "ab" the buffer has 3 units, the call returns 3
  // with the terminator counted, and the resize leaves 2.
  std::wstring w(ansi.size() + 1, L'\0');
  w.resize(static_cast<size_t>(
      MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &w[0], static_cast<int>(w.size())) - 1));
  return w;
}

void WideFile(const std::wstring& path, const std::string& contents) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written;
  WriteFile(h, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
  CloseHandle(h);
}

void WideFolder(const std::wstring& path) { ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)); }

// Compares identity on disk, not spelling: a short name and a long name of one folder have the
// same volume serial number and file index. If either path cannot be opened the answer is false.
bool SameFolder(const std::string& a, const std::wstring& b) {
  const auto identity = [](HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
    const bool ok = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION x, y;
  // Opening a folder takes FILE_FLAG_BACKUP_SEMANTICS; an access of 0 is enough to query its
  // identity.
  return identity(CreateFileA(a.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                  x) &&
         identity(CreateFileW(b.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                  y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

TempDir::TempDir(const std::string& parent) {
  // Process id and counter keep names apart between processes and within one: process 1234 gets
  // "vardex-test-1234-1", then "vardex-test-1234-2".
  static std::atomic<int> counter{0};
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  path_ = (parent.empty() ? std::string(base) : parent) + "vardex-test-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(++counter);
  if (path_.back() == '\\') path_.pop_back();
  // Process ids are reused, so a folder of this name may remain from an earlier run.
  RemoveTree(path_);
  CreateDirectoryA(path_.c_str(), nullptr);
  // The folder as the system spells it, long names and all.
  char full[MAX_PATH];
  if (GetLongPathNameA(path_.c_str(), full, MAX_PATH)) path_ = full;
}

TempDir::~TempDir() { RemoveTree(path_); }

// Creates each level in turn: "Zeta\Deep" first makes Zeta (start 0, end 4), then Zeta\Deep (start
// 5, no further backslash). A level that exists already makes its call fail, which is ignored, so
// calls may share parents.
void TempDir::Folder(const std::string& relative) const {
  std::string path = path_;
  size_t start = 0;
  while (start <= relative.size()) {
    const size_t end = relative.find('\\', start);
    path += "\\" + relative.substr(start, end - start);
    CreateDirectoryA(path.c_str(), nullptr);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void TempDir::File(const std::string& relative, const std::string& contents) const {
  const size_t slash = relative.rfind('\\');
  if (slash != std::string::npos) Folder(relative.substr(0, slash));
  HANDLE h = CreateFileA((*this / relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(h, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
  CloseHandle(h);
}

std::string ReadFile(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  // A marker instead of an empty string, so that a comparison tells a file that cannot be opened
  // from an empty one.
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string contents;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(h, buffer, sizeof(buffer), &n, nullptr) && n > 0) contents.append(buffer, n);
  CloseHandle(h);
  return contents;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void GuiTest::SetUp() {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  startDir_ = cwd;
  app_ = std::make_unique<TApplication>();
  // Every dialog is answered, so that none can block a test; one that the
  // test did not ask for fails it.
  answerer_ = std::make_unique<DialogAnswerer>();
  expectDialogs_ = false;
}

void GuiTest::TearDown() {
  // Must come before the answerer is reset, since that object holds the list of dialogs seen.
  if (!expectDialogs_)
    for (const SeenDialog& d : answerer_->Seen())
      ADD_FAILURE() << "unexpected message \"" << d.caption << "\": " << d.text;
  answerer_.reset();
  app_.reset();
  Sys() = SystemApi();
  form_ = nullptr;
  Form1 = nullptr;
  BYTE keys[256] = {};
  SetKeyboardState(keys);
  // Windows does not remove a folder that is a process's current directory, and a fixture's
  // TempDir members are destroyed only after TearDown.
  SetCurrentDirectoryA(startDir_.c_str());
}

TForm1* GuiTest::StartDialog() {
  Application->CreateForm(Form1);
  form_ = Form1;
  form_->Show();
  Pump();
  return form_;
}

TForm1* GuiTest::ToRunPage(const std::string& components, const std::string& system) {
  // Reuses a dialog the test has already started, so its earlier changes to the form are kept.
  TForm1* f = form_ ? form_ : StartDialog();
  f->DirectoryListBox1->SetDirectory(components);
  f->DirectoryListBox2->SetDirectory(system);
  Click(f->Button3);
  Click(f->Button11);
  return f;
}

void GuiTest::Pump() { Application->ProcessMessages(); }

void GuiTest::Press(WPARAM key, std::vector<int> modifiers) {
  BYTE keys[256] = {};
  // The high bit of a key's byte means it is held down. The state stays set until the queue is
  // pumped, because handlers may read it while they process the key.
  for (int m : modifiers) keys[m] = 0x80;
  SetKeyboardState(keys);
  HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
  PostMessageA(target, WM_KEYDOWN, key, 1);
  // Repeat count 1, with bits 30 and 31 set: the key was down before and is now being released.
  PostMessageA(target, WM_KEYUP, key, 0xC0000001);
  Pump();
  BYTE none[256] = {};
  SetKeyboardState(none);
}

void GuiTest::Click(TButton* button) {
  SendMessageA(button->Handle(), BM_CLICK, 0, 0);
  Pump();
}

void GuiTest::ClickTab(int index) {
  HWND strip = form_->PageControl1->Handle();
  RECT tab;
  SendMessageA(strip, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab));
  const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  SendMessageA(strip, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(strip, WM_LBUTTONUP, 0, at);
  Pump();
}

std::string GuiTest::CurrentDir() {
  char cwd[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, cwd);
  return cwd;
}

std::vector<std::string> GuiTest::Tabs() const {
  HWND strip = form_->PageControl1->Handle();
  std::vector<std::string> texts;
  const int n = static_cast<int>(SendMessageA(strip, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char buffer[128] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = sizeof(buffer);
    SendMessageA(strip, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    texts.push_back(buffer);
  }
  return texts;
}

int GuiTest::SelectedTab() const {
  return static_cast<int>(SendMessageA(form_->PageControl1->Handle(), TCM_GETCURSEL, 0, 0));
}

TTabSheet* GuiTest::VisiblePage() const {
  TTabSheet* shown = nullptr;
  for (TTabSheet* page : {form_->TabSheet1, form_->TabSheet2, form_->TabSheet3}) {
    if (!IsWindowVisible(page->Handle())) continue;
    // Two visible pages give null, just as none does, so a test expecting one page fails in both
    // cases.
    if (shown) return nullptr;
    shown = page;
  }
  return shown;
}

void GuiTest::AnswerDialogs(std::function<void(const SeenDialog&)> onShow) {
  // Holds for the rest of the test: TearDown then accepts any number of dialogs, even none, so the
  // test has to check Dialogs() itself.
  expectDialogs_ = true;
  answerer_->SetOnShow(std::move(onShow));
}

const std::vector<SeenDialog>& GuiTest::Dialogs() const {
  // Static, so the returned reference stays valid when there is no answerer.
  static const std::vector<SeenDialog> none;
  return answerer_ ? answerer_->Seen() : none;
}
