// The setup run on real folder trees: what it collects, shows and copies,
// how it reports failed copies, and what the user can do while it walks.
#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <set>

#include "base/exceptions.h"
#include "base/strutils.h"
#include "dir_fixture.h"
#include "files/fileops.h"
#include "files/names.h"
#include "files/packagecopy.h"
#include "files/sysapi.h"
#include "gui_fixture.h"
#include "wizard/runreport.h"

namespace {

const char kHint[] = "Now you have to install Vardex design packages in your Borland environment";

// Records every entry the directory search yields and every copy that
// arrived under its name, in order, and can act in the middle of the walk.
struct Recorder {
  struct Entry {
    std::string path;
    DWORD attributes;
  };
  static inline std::vector<std::string> patterns;
  static inline std::vector<Entry> entries;
  static inline std::vector<std::pair<std::string, std::string>> copies;
  static inline std::map<std::string, std::string> sourceOf;  // of each temporary copy
  static inline std::map<HANDLE, std::string> folders;
  static inline std::function<void(size_t)> onNext;  // before each further entry

  static void Install() {
    patterns.clear();
    entries.clear();
    copies.clear();
    sourceOf.clear();
    folders.clear();
    onNext = nullptr;
    Sys().FindFirstFile = First;
    Sys().FindNextFile = Next;
    Sys().CopyFile = Copy;
    Sys().MoveFileEx = Move;
  }
  static HANDLE WINAPI First(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    bool exact;
    patterns.push_back(ToAnsi(pattern, exact));
    HANDLE h = FindFirstFileW(pattern, data);
    if (h != INVALID_HANDLE_VALUE) {
      std::string folder = patterns.back();
      folder.resize(folder.size() - 3);  // "*.*"
      folders[h] = folder;
      entries.push_back({folder + ToAnsi(data->cFileName, exact), data->dwFileAttributes});
    }
    return h;
  }
  static BOOL WINAPI Next(HANDLE h, LPWIN32_FIND_DATAW data) {
    if (onNext) onNext(entries.size());
    if (!FindNextFileW(h, data)) return FALSE;
    bool exact;
    entries.push_back({folders[h] + ToAnsi(data->cFileName, exact), data->dwFileAttributes});
    return TRUE;
  }
  static BOOL WINAPI Copy(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    sourceOf[to] = from;
    return CopyFileA(from, to, failIfExists);
  }
  static BOOL WINAPI Move(LPCSTR from, LPCSTR to, DWORD flags) {
    if (!MoveFileExA(from, to, flags)) return FALSE;
    copies.emplace_back(sourceOf[from], to);
    return TRUE;
  }
  // Index of the last entry whose path ends in `tail`.
  static int LastIndexOf(const std::string& tail) {
    int found = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string& p = entries[i].path;
      if (p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0)
        found = static_cast<int>(i);
    }
    return found;
  }
};

void ExpectReportLists(const std::string& report, const std::string& path, DWORD error) {
  EXPECT_NE(report.find(path + ":\n" + SystemErrorText(error)), std::string::npos)
      << path << " with \"" << SystemErrorText(error) << "\" in:\n"
      << report;
}

// A failed copy is listed with its source, its target and the reason.
void ExpectReportListsCopy(const std::string& report, const std::string& source,
                           const std::string& target, DWORD error) {
  ExpectReportLists(report, source + "\nto " + target, error);
}

// What tells a file left as it was: its bytes, attributes and last write.
struct FileState {
  std::string contents;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  ULONGLONG written = 0;
  bool operator==(const FileState& o) const {
    return contents == o.contents && attributes == o.attributes && written == o.written;
  }
};

std::ostream& operator<<(std::ostream& out, const FileState& f) {
  return out << f.contents.size() << " bytes, attributes " << std::hex << f.attributes
             << ", written " << f.written << std::dec;
}

FileState StateOf(const std::string& path) {
  FileState state;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return state;
  state.contents = ReadFile(path);
  state.attributes = data.dwFileAttributes;
  state.written =
      (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return state;
}

void ExpectNoTemporaryCopy(const std::string& folder) {
  for (const std::string& name : FilesIn(folder))
    EXPECT_NE(AsciiLowerCase(name).rfind("~vardex", 0), 0u) << name << " left in " << folder;
}

// `size` bytes that differ from those of another `seed`.
std::string Bytes(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + (i >> 9) + seed * 77);
  return bytes;
}

class SetupRun : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Recorder::Install();
  }
  void TearDown() override {
    GuiTest::TearDown();
    Recorder::onNext = nullptr;
  }

  // Opens both folders, goes to page 3 and presses "Run setup!", answering
  // each message; `label` receives what the progress label showed while
  // the first message was open.
  void RunSetup(const std::string& components, const std::string& system) {
    TForm1* f = ToRunPage(components, system);
    AnswerDialogs([this](const SeenDialog&) {
      if (labelAtFirstMessage_.empty()) labelAtFirstMessage_ = WindowTextOf(form_->Label4);
    });
    Click(f->Button4);
  }

  static std::string WindowTextOf(TControl* c) {
    char text[1024] = {};
    GetWindowTextA(c->Handle(), text, sizeof(text));
    return text;
  }

  void ExpectIdle() {
    EXPECT_EQ(WindowTextOf(form_->Label4), "-");
    EXPECT_TRUE(form_->Button4->Enabled());
    EXPECT_TRUE(form_->Button5->Enabled());
  }

  void ExpectDoneMessages() {
    ASSERT_EQ(Dialogs().size(), 2u);
    EXPECT_EQ(Dialogs()[0].caption, "Warning");
    EXPECT_EQ(Dialogs()[0].text, "Setup done.");
    EXPECT_TRUE(Dialogs()[0].hasIcon);
    EXPECT_EQ(Dialogs()[1].caption, app_->Title());
    EXPECT_EQ(Dialogs()[1].text, kHint);
    EXPECT_FALSE(Dialogs()[1].hasIcon);
  }

  std::string labelAtFirstMessage_;
};

TEST_F(SetupRun, CollectsPackageFilesByExtensionAndAttributes) {
  TempDir tree, target;
  struct Case {
    const char* path;
    DWORD attributes;  // 0: as created
    bool collected;
  };
  const Case cases[] = {
      {"Pkg.BPL", 0, true},
      {"sub\\pkg.Dpl", 0, true},
      {"Pkg.bpl.bak", 0, false},
      {"Pkg.bp", 0, false},
      {".bpl", 0, true},  // the test prefix shows dot files, as Windows does
      {"Widgets.bpl\\Inner.bpl", 0, true},
      {"Hidden.bpl", FILE_ATTRIBUTE_HIDDEN, false},
      {"System.dpl", FILE_ATTRIBUTE_SYSTEM, false},
      {"ReadOnly.bpl", FILE_ATTRIBUTE_READONLY, true},
      {"NoArchive.dpl", FILE_ATTRIBUTE_NORMAL, true},
      {"readme.txt", 0, false},
      {"Deep\\er\\est\\Deep.bpl", 0, true},
      {"HiddenDir\\InHidden.bpl", 0, false},
      {"SystemDir\\InSystem.bpl", 0, false},
  };
  for (const Case& c : cases) {
    tree.File(c.path, std::string("contents of ") + c.path);
    if (c.attributes) SetFileAttributesA((tree / c.path).c_str(), c.attributes);
  }
  SetFileAttributesA((tree / "HiddenDir").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA((tree / "SystemDir").c_str(), FILE_ATTRIBUTE_SYSTEM);
  SetFileAttributesA((tree / "Widgets.bpl").c_str(), FILE_ATTRIBUTE_DIRECTORY);

  RunSetup(tree.Path(), target.Path());

  std::set<std::string> expected;
  for (const Case& c : cases) {
    const std::string name = std::string(c.path).substr(std::string(c.path).rfind('\\') + 1);
    if (c.collected) {
      expected.insert(name);
      EXPECT_EQ(ReadFile(target / name), std::string("contents of ") + c.path) << c.path;
    }
  }
  EXPECT_EQ(FilesIn(target.Path()), expected);
  ExpectDoneMessages();

  // While the messages show, the label holds the last file visited, as formed.
  std::string lastFile;
  for (const Recorder::Entry& e : Recorder::entries)
    if (!(e.attributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
      lastFile = e.path;
  EXPECT_EQ(labelAtFirstMessage_, lastFile);

  ExpectIdle();
  EXPECT_EQ(VisiblePage(), form_->TabSheet3) << "the wizard stays on page 3";
  EXPECT_EQ(form_->DirectoryListBox1->Directory(), tree.Path()) << "no second activation";
  EXPECT_FALSE(app_->Terminated());
}

// A tree without a package file is no library: nothing was installed, and
// the user is told which folder was searched instead of "Setup done.".
TEST_F(SetupRun, TreeWithoutPackagesSaysSoAndNamesTheFolder) {
  struct Case {
    const char* name;
    std::vector<const char*> folders, files;
  };
  const Case cases[] = {
      {"empty", {"empty\\inner"}, {}},
      {"sources and units", {}, {"source\\Vardex.pas", "lib\\Win32\\Vardex.dcu"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tree, target;
    for (const char* folder : c.folders) tree.Folder(folder);
    for (const char* file : c.files) tree.File(file);
    labelAtFirstMessage_.clear();
    RunSetup(tree.Path(), target.Path());
    EXPECT_TRUE(FilesIn(target.Path()).empty());
    if (c.files.empty()) {
      EXPECT_EQ(labelAtFirstMessage_, "-");
    }
    const size_t first = Dialogs().size() - 2;
    ASSERT_GE(Dialogs().size(), 2u);
    EXPECT_EQ(Dialogs()[first].caption, "Error");
    EXPECT_TRUE(Dialogs()[first].hasIcon);
    EXPECT_EQ(Dialogs()[first].text,
              "The folder " + tree.Path() +
                  " and its subfolders hold no package file (\".bpl\", \".dpl\"): nothing was "
                  "installed. Go back to the first page and choose the folder of the unpacked "
                  "Vardex library.");
    EXPECT_EQ(Dialogs()[first + 1].text, kHint);
    ExpectIdle();
  }
}

TEST_F(SetupRun, SameNameInTwoFoldersLeavesTheOneMetLater) {
  TempDir tree, target;
  tree.File("A\\Same.bpl", "from A");
  tree.File("B\\Same.bpl", "from B");
  RunSetup(tree.Path(), target.Path());
  const bool aLater = Recorder::LastIndexOf("A\\Same.bpl") > Recorder::LastIndexOf("B\\Same.bpl");
  EXPECT_EQ(ReadFile(target / "Same.bpl"), aLater ? "from A" : "from B");
  EXPECT_EQ(Recorder::copies.size(), 2u) << "both are copied";
  ExpectDoneMessages();
}

TEST_F(SetupRun, SkipsTheProgramsOwnFileSpelledAlike) {
  TempDir tree, target;
  tree.File("Setup.bpl", "the program");
  tree.File("Other.bpl", "a package");
  // The program's own file, as the system names it, in other letter case.
  static std::string ownPath;
  ownPath = AsciiUpperCase(tree / "setup.BPL");
  app_.reset();
  ScopedSystemApi seam;
  Sys().GetModuleFileName = [](HMODULE, LPSTR buffer, DWORD size) WINAPI -> DWORD {
    lstrcpynA(buffer, ownPath.c_str(), static_cast<int>(size));
    return static_cast<DWORD>(ownPath.size());
  };
  app_ = std::make_unique<TApplication>();
  RunSetup(tree.Path(), target.Path());
  EXPECT_EQ(FilesIn(target.Path()), std::set<std::string>{"Other.bpl"});
  EXPECT_EQ(labelAtFirstMessage_, tree / "Other.bpl") << "the own file is not shown either";
}

// What stands in a package's way, each with what a copy straight onto it
// gives on this system (a read-only file is refused by Windows, overwritten by
// Wine's copy): the run reports the same reason, and a package that it could
// not replace stays as it was.
TEST_F(SetupRun, FailedCopiesAreReportedAndTheRestStillCopied) {
  TempDir tree, target, twin;
  enum Kind { kFolder, kReadOnly, kLocked };
  struct Case {
    const char* name;
    Kind kind;
    DWORD expected;  // 0: whatever the copy straight onto it gives
  };
  const Case cases[] = {
      {"Dir.bpl", kFolder, ERROR_ACCESS_DENIED},
      {"ReadOnly.bpl", kReadOnly, 0},
      {"Locked.dpl", kLocked, ERROR_SHARING_VIOLATION},
  };
  std::vector<HANDLE> held;
  const auto block = [&held](const TempDir& dir, const Case& c) {
    if (c.kind == kFolder) return dir.Folder(c.name);
    dir.File(c.name, "old");
    if (c.kind == kReadOnly) SetFileAttributesA((dir / c.name).c_str(), FILE_ATTRIBUTE_READONLY);
  };
  const auto lock = [&held](const TempDir& dir, const Case& c) {
    if (c.kind == kLocked)
      held.push_back(
          CreateFileA((dir / c.name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  };
  tree.File("Ok.bpl", "ok");
  std::map<std::string, DWORD> outcome;
  std::map<std::string, FileState> before;
  for (const Case& c : cases) {
    tree.File(c.name, std::string("new ") + c.name);
    block(target, c);
    before[c.name] = StateOf(target / c.name);
    lock(target, c);
    block(twin, c);
    lock(twin, c);
    outcome[c.name] =
        CopyFileA((tree / c.name).c_str(), (twin / c.name).c_str(), FALSE) ? 0 : GetLastError();
    if (c.expected) {
      EXPECT_EQ(outcome[c.name], c.expected) << c.name;
    }
  }
  for (HANDLE h : held) ASSERT_NE(h, INVALID_HANDLE_VALUE);
  RunSetup(tree.Path(), target.Path());
  for (HANDLE h : held) CloseHandle(h);

  ASSERT_EQ(Dialogs().size(), 2u);
  const SeenDialog& report = Dialogs()[0];
  EXPECT_EQ(report.caption, "Error");
  EXPECT_TRUE(report.hasIcon);
  int copied = 1;
  for (const Case& c : cases) {
    if (outcome[c.name] == 0) {
      ++copied;
      EXPECT_EQ(ReadFile(target / c.name), std::string("new ") + c.name);
      EXPECT_EQ(report.text.find(tree / c.name), std::string::npos) << c.name;
      continue;
    }
    EXPECT_EQ(StateOf(target / c.name), before[c.name]) << c.name;
    ExpectReportListsCopy(report.text, tree / c.name, target / c.name, outcome[c.name]);
  }
  EXPECT_NE(report.text.find(std::to_string(copied) + " of 4 package files were copied"),
            std::string::npos)
      << report.text;
  EXPECT_EQ(ReadFile(target / "Ok.bpl"), "ok");
  EXPECT_EQ(report.text.find(tree / "Ok.bpl"), std::string::npos);
  ExpectNoTemporaryCopy(target.Path());
  EXPECT_EQ(Dialogs()[1].text, kHint);
  ExpectIdle();
}

// Another program that has a file open without sharing (tests/holder).
class Holder {
 public:
  explicit Holder(const std::string& path) {
    static int count = 0;
    const std::string id =
        "vardex-holder-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
    held_ = CreateEventA(nullptr, TRUE, FALSE, (id + "-held").c_str());
    letGo_ = CreateEventA(nullptr, TRUE, FALSE, (id + "-let-go").c_str());
    char own[MAX_PATH];
    GetModuleFileNameA(nullptr, own, MAX_PATH);
    const std::string exe = JoinPath(std::string(own, LastSeparator(own)), "holder.exe");
    std::string command = "\"" + exe + "\" \"" + path + "\" " + id + "-held " + id + "-let-go";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    if (!CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process_))
      return;
    const HANDLE either[] = {held_, process_.hProcess};
    holding_ = WaitForMultipleObjects(2, either, FALSE, 60000) == WAIT_OBJECT_0;
  }
  ~Holder() {
    LetGo();
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    CloseHandle(held_);
    CloseHandle(letGo_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool Holding() const { return holding_; }
  // Returns once the file is closed: the program has ended.
  void LetGo() {
    SetEvent(letGo_);
    if (process_.hProcess) WaitForSingleObject(process_.hProcess, 60000);
  }
  RM_UNIQUE_PROCESS Process() const {
    RM_UNIQUE_PROCESS p = {process_.dwProcessId, {}};
    FILETIME exited, kernel, user;
    GetProcessTimes(process_.hProcess, &p.ProcessStartTime, &exited, &kernel, &user);
    return p;
  }

 private:
  HANDLE held_ = nullptr, letGo_ = nullptr;
  PROCESS_INFORMATION process_ = {};
  bool holding_ = false;
};

// A library of two packages, of which another program holds one in the
// target folder.
struct HeldPackage {
  TempDir tree, target;
  Holder holder{MakeFiles()};
  std::string MakeFiles() const {
    tree.File("Held.bpl", "new held");
    tree.File("Ok.bpl", "ok");
    target.File("Held.bpl", "old held");
    return target / "Held.bpl";
  }
};

// A window that notes whether a message posted to it was handled before the
// run's first message dialog existed.
struct EarlyMessageProbe {
  static inline bool handledEarly = false;
  HWND window = nullptr;
  EarlyMessageProbe() {
    handledEarly = false;
    WNDCLASSA c = {};
    c.lpfnWndProc = [](HWND h, UINT msg, WPARAM w, LPARAM l) WINAPI -> LRESULT {
      if (msg == WM_APP) handledEarly = !Application->MessageForm();
      return DefWindowProcA(h, msg, w, l);
    };
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "EarlyMessageProbe";
    RegisterClassA(&c);
    window = CreateWindowExA(0, c.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             c.hInstance, nullptr);
  }
  ~EarlyMessageProbe() { DestroyWindow(window); }
};

// A package that another program holds at the first try is tried once more,
// a moment later, while the dialog goes on answering; here the program lets
// go as soon as the first try has failed.
TEST_F(SetupRun, PackageHeldForAMomentIsTriedAgainAndCopied) {
  HeldPackage f;
  auto &tree = f.tree, &target = f.target;
  ASSERT_TRUE(f.holder.Holding());
  EarlyMessageProbe probe;
  static Holder* letGo;
  static HWND probeWindow;
  static std::string held;
  static int refused;
  letGo = &f.holder;
  probeWindow = probe.window;
  held = target / "Held.bpl";
  refused = 0;
  Sys().MoveFileEx = [](LPCSTR from, LPCSTR to, DWORD flags) WINAPI -> BOOL {
    if (Recorder::Move(from, to, flags)) return TRUE;
    const DWORD error = GetLastError();
    if (held == to && refused++ == 0) {
      letGo->LetGo();
      PostMessageA(probeWindow, WM_APP, 0, 0);
    }
    SetLastError(error);
    return FALSE;
  };

  RunSetup(tree.Path(), target.Path());

  EXPECT_EQ(refused, 1);
  EXPECT_EQ(ReadFile(target / "Held.bpl"), "new held");
  EXPECT_EQ(ReadFile(target / "Ok.bpl"), "ok");
  ExpectDoneMessages();
  EXPECT_EQ(labelAtFirstMessage_, TryingAgainCaption(1));
  EXPECT_TRUE(EarlyMessageProbe::handledEarly) << "no messages handled while waiting to try again";
  ExpectNoTemporaryCopy(target.Path());
  ExpectIdle();
}

// The same name found twice, the first copy refused by a program that lets
// go before the second: the second, met later, stays in place, and the
// first is reported rather than tried again over it.
TEST_F(SetupRun, HeldPackageIsNotTriedAgainOverTheSameNameMetLater) {
  TempDir tree, target;
  tree.File("A\\Same.bpl", "from A");
  tree.File("B\\Same.bpl", "from B");
  target.File("Same.bpl", "old");
  Holder holder(target / "Same.bpl");
  ASSERT_TRUE(holder.Holding());
  static Holder* letGo;
  static std::string held;
  letGo = &holder;
  held = target / "Same.bpl";
  Sys().MoveFileEx = [](LPCSTR from, LPCSTR to, DWORD flags) WINAPI -> BOOL {
    if (Recorder::Move(from, to, flags)) return TRUE;
    const DWORD error = GetLastError();
    if (held == to) letGo->LetGo();
    SetLastError(error);
    return FALSE;
  };

  RunSetup(tree.Path(), target.Path());

  const bool aLater = Recorder::LastIndexOf("A\\Same.bpl") > Recorder::LastIndexOf("B\\Same.bpl");
  EXPECT_EQ(ReadFile(target / "Same.bpl"), aLater ? "from A" : "from B");
  ASSERT_EQ(Dialogs().size(), 2u);
  // The holder has let go by the time the copy asks why the rename failed.
  ExpectReportListsCopy(Dialogs()[0].text, tree / (aLater ? "B\\Same.bpl" : "A\\Same.bpl"),
                        target / "Same.bpl", ERROR_ACCESS_DENIED);
  EXPECT_EQ(labelAtFirstMessage_.find(TryingAgainCaption(1)), std::string::npos);
  ExpectIdle();
}

// Held past the second try: the package is reported as today, since this
// system's Restart Manager names no program, and the old one stays whole.
// A run where nothing was held, and a folder in a package's place, which
// does not go away in a moment, get no second try.
TEST_F(SetupRun, PackageHeldLongerIsReportedAfterTheSecondTry) {
  HeldPackage f;
  auto &tree = f.tree, &target = f.target;
  ASSERT_TRUE(f.holder.Holding());
  static std::map<std::string, int> tries;  // by package name
  tries.clear();
  Sys().CopyFile = [](LPCSTR from, LPCSTR to, BOOL failIfExists) WINAPI -> BOOL {
    ++tries[ExtractFileName(from)];
    return Recorder::Copy(from, to, failIfExists);
  };

  RunSetup(tree.Path(), target.Path());
  f.holder.LetGo();

  EXPECT_EQ(tries["Held.bpl"], 2);
  EXPECT_EQ(ReadFile(target / "Held.bpl"), "old held");
  EXPECT_EQ(ReadFile(target / "Ok.bpl"), "ok");
  ASSERT_EQ(Dialogs().size(), 2u);
  const std::string& report = Dialogs()[0].text;
  EXPECT_EQ(report, "1 of 2 package files were copied. These could not be copied:\n\n" +
                        tree / "Held.bpl" + "\nto " + target / "Held.bpl" + ":\n" +
                        SystemErrorText(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(labelAtFirstMessage_, TryingAgainCaption(1));
  ExpectNoTemporaryCopy(target.Path());
  ExpectIdle();

  tree.File("Held.bpl", "newer held");
  tree.File("Folder.bpl");
  target.Folder("Folder.bpl");
  tries.clear();
  labelAtFirstMessage_.clear();
  RunSetup(tree.Path(), target.Path());
  EXPECT_EQ(tries, (std::map<std::string, int>{{"Folder.bpl", 1}, {"Held.bpl", 1}, {"Ok.bpl", 1}}));
  EXPECT_EQ(ReadFile(target / "Held.bpl"), "newer held");
  EXPECT_EQ(labelAtFirstMessage_.find(TryingAgainCaption(1)), std::string::npos);
  ASSERT_EQ(Dialogs().size(), 4u);
  ExpectReportListsCopy(Dialogs()[2].text, tree / "Folder.bpl", target / "Folder.bpl",
                        ERROR_ACCESS_DENIED);
}

// What the Restart Manager says of a package in use, faked: the programs it
// names go into the package's entry with their program files, read from the
// running processes, and the report ends asking to close them. Where it
// names no one or a call fails, the entry is as without it.
struct FakeRestartManager {
  static inline std::vector<RM_PROCESS_INFO> holders;
  static inline std::vector<std::wstring> registered;
  static inline const char* failing = "";
  static inline int sessions = 0;

  static const RestartManagerApi& Api() {
    static const RestartManagerApi api = {StartSession, RegisterResources, GetList, EndSession};
    return api;
  }
  static DWORD WINAPI StartSession(DWORD* session, DWORD, WCHAR key[]) {
    if (std::string(failing) == "RmStartSession") return ERROR_OUTOFMEMORY;
    *session = 7;
    key[0] = L'\0';
    ++sessions;
    return ERROR_SUCCESS;
  }
  static DWORD WINAPI RegisterResources(DWORD, UINT n, LPCWSTR files[], UINT, RM_UNIQUE_PROCESS[],
                                        UINT, LPCWSTR[]) {
    for (UINT i = 0; i < n; ++i) registered.push_back(files[i]);
    return std::string(failing) == "RmRegisterResources" ? ERROR_BAD_ARGUMENTS : ERROR_SUCCESS;
  }
  // Sizes first, then fills, as the real one does.
  static DWORD WINAPI GetList(DWORD, UINT* needed, UINT* count, RM_PROCESS_INFO list[],
                              LPDWORD reasons) {
    if (std::string(failing) == "RmGetList") return ERROR_ACCESS_DENIED;
    *needed = static_cast<UINT>(holders.size());
    *reasons = 0;
    if (*count < holders.size()) return ERROR_MORE_DATA;
    std::copy(holders.begin(), holders.end(), list);
    *count = static_cast<UINT>(holders.size());
    return ERROR_SUCCESS;
  }
  static DWORD WINAPI EndSession(DWORD) {
    --sessions;
    return ERROR_SUCCESS;
  }
};

TEST_F(SetupRun, ProgramsHoldingAPackageAreNamedWhereTheSystemTells) {
  HeldPackage f;
  auto &tree = f.tree, &target = f.target;
  ASSERT_TRUE(f.holder.Holding());
  const RM_UNIQUE_PROCESS ide = f.holder.Process();
  RM_UNIQUE_PROCESS self = {GetCurrentProcessId(), {}};
  FILETIME exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &self.ProcessStartTime, &exited, &kernel, &user);
  RM_UNIQUE_PROCESS reused = ide;
  reused.ProcessStartTime.dwLowDateTime ^= 1;
  char own[MAX_PATH];
  GetModuleFileNameA(nullptr, own, MAX_PATH);
  const std::string ownFile = ExtractFileName(own);
  const auto info = [](RM_UNIQUE_PROCESS process, const wchar_t* name) {
    RM_PROCESS_INFO i = {};
    i.Process = process;
    lstrcpynW(i.strAppName, name, CCH_RM_MAX_APP_NAME);
    return i;
  };
  struct Case {
    const char* name;
    std::vector<RM_PROCESS_INFO> holders;
    const char* failing;
    std::string inUseBy;  // "": the entry as without a Restart Manager
  };
  const Case cases[] = {
      {"one holder", {info(ide, L"Example IDE")}, "", "Example IDE (holder.exe)"},
      {"two holders",
       {info(ide, L"Example IDE"), info(self, L"")},
       "",
       "Example IDE (holder.exe), " + ownFile},
      {"a process id since reused", {info(reused, L"Old IDE")}, "", "Old IDE"},
      {"no one named", {}, "", ""},
      {"RmStartSession fails", {info(ide, L"Example IDE")}, "RmStartSession", ""},
      {"RmRegisterResources fails", {info(ide, L"Example IDE")}, "RmRegisterResources", ""},
      {"RmGetList fails", {info(ide, L"Example IDE")}, "RmGetList", ""},
      {"no Restart Manager", {info(ide, L"Example IDE")}, nullptr, ""},
  };
  const std::string entry = "1 of 2 package files were copied. These could not be copied:\n\n" +
                            tree / "Held.bpl" + "\nto " + target / "Held.bpl" + ":\n" +
                            SystemErrorText(ERROR_SHARING_VIOLATION);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRestartManager::holders = c.holders;
    FakeRestartManager::registered.clear();
    FakeRestartManager::failing = c.failing ? c.failing : "";
    FakeRestartManager::sessions = 0;
    Sys().RestartManager = c.failing ? FakeRestartManager::Api : +[]() -> const RestartManagerApi& {
      static const RestartManagerApi none;
      return none;
    };
    RunSetup(tree.Path(), target.Path());
    ASSERT_GE(Dialogs().size(), 2u);
    const std::string& report = Dialogs()[Dialogs().size() - 2].text;
    EXPECT_EQ(report, c.inUseBy.empty() ? entry
                                        : entry + "\nIn use by: " + c.inUseBy +
                                              "\n\nClose the programs named above and run "
                                              "setup again.");
    if (c.failing && std::string(c.failing) != "RmStartSession") {
      EXPECT_EQ(FakeRestartManager::registered,
                std::vector<std::wstring>{Wide(target / "Held.bpl")});
      EXPECT_EQ(FakeRestartManager::sessions, 0) << "a session left open";
    }
  }
  f.holder.LetGo();
  EXPECT_EQ(ReadFile(target / "Held.bpl"), "old held");
}

// Each step of a copy failing, through the system seam: the copy into the
// temporary file (a full volume leaves a part of it, also of a read-only
// package), a copy reported as done that came out short, the rename refused.
// The package that was there stays as it was, no temporary file is left, and
// the report gives the reason.
TEST_F(SetupRun, FailedStepsOfACopyLeaveTheOldPackageAndNoTemporaryFile) {
  TempDir tree, target;
  struct Case {
    const char* name;
    DWORD reported;
  };
  const Case cases[] = {
      {"Full.bpl", ERROR_DISK_FULL},      {"FullReadOnly.bpl", ERROR_DISK_FULL},
      {"Short.bpl", kErrorCopyNotWhole},  {"Refused.bpl", ERROR_WRITE_PROTECT},
      {"Unflushed.bpl", ERROR_DISK_FULL},
  };
  std::map<std::string, FileState> before;
  for (const Case& c : cases) {
    tree.File(c.name, Bytes(5000, 1));
    target.File(c.name, "old");
    before[c.name] = StateOf(target / c.name);
  }
  SetFileAttributesA((tree / "FullReadOnly.bpl").c_str(), FILE_ATTRIBUTE_READONLY);
  tree.File("Ok.bpl", "ok");
  // The data of Unflushed.bpl's copy cannot be written out (a delayed write
  // that finds the volume full).
  static std::string unflushedCopy;
  static HANDLE unflushed;
  unflushedCopy.clear();
  unflushed = INVALID_HANDLE_VALUE;
  Sys().CreateFile = [](LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                        DWORD disposition, DWORD flags, HANDLE templateFile) WINAPI -> HANDLE {
    const HANDLE h = CreateFileA(name, access, share, security, disposition, flags, templateFile);
    if (name == unflushedCopy) unflushed = h;
    return h;
  };
  Sys().FlushFileBuffers = [](HANDLE h) WINAPI -> BOOL {
    if (h != unflushed) return FlushFileBuffers(h);
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  };
  Sys().CopyFile = [](LPCSTR from, LPCSTR to, BOOL failIfExists) WINAPI -> BOOL {
    const std::string name = ExtractFileName(from);
    if (name == "Unflushed.bpl") unflushedCopy = to;
    if (name == "Full.bpl" || name == "Short.bpl") {
      const std::string half = ReadFile(from).substr(0, 2500);
      HANDLE h = CreateFileA(to, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
      DWORD written;
      WriteFile(h, half.data(), static_cast<DWORD>(half.size()), &written, nullptr);
      CloseHandle(h);
      SetLastError(ERROR_DISK_FULL);
      return name == "Short.bpl";
    }
    if (!Recorder::Copy(from, to, failIfExists)) return FALSE;
    if (name != "FullReadOnly.bpl") return TRUE;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  };
  Sys().MoveFileEx = [](LPCSTR from, LPCSTR to, DWORD flags) WINAPI -> BOOL {
    if (ExtractFileName(to) != "Refused.bpl") return Recorder::Move(from, to, flags);
    SetLastError(ERROR_WRITE_PROTECT);
    return FALSE;
  };

  RunSetup(tree.Path(), target.Path());

  ASSERT_EQ(Dialogs().size(), 2u);
  const std::string& report = Dialogs()[0].text;
  EXPECT_EQ(report.rfind("1 of 6 package files were copied.", 0), 0u) << report;
  for (const Case& c : cases) {
    EXPECT_EQ(StateOf(target / c.name), before[c.name]) << c.name;
    ExpectReportListsCopy(report, tree / c.name, target / c.name, c.reported);
  }
  EXPECT_NE(SystemErrorText(kErrorCopyNotWhole).find("not come out whole"), std::string::npos);
  EXPECT_EQ(ReadFile(target / "Ok.bpl"), "ok");
  ExpectNoTemporaryCopy(target.Path());
}

// The copy gets what CopyFile gives a file that it creates, the original's
// attributes and last write time, whether or not a package was there.
TEST_F(SetupRun, CopiesGetTheAttributesAndTimeThatCopyFileGives) {
  TempDir tree, target, reference;
  const DWORD kinds[] = {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_NORMAL,
                         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE};
  std::vector<std::string> names;
  for (DWORD attributes : kinds) {
    for (const char* there : {"New", "Replacing"}) {
      const std::string name = std::string(there) + std::to_string(attributes) + ".bpl";
      names.push_back(name);
      tree.File(name, "new " + name);
      HANDLE h = CreateFileA((tree / name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr);
      const FILETIME past = {0x12345678, 0x01c00000};
      SetFileTime(h, &past, &past, &past);
      CloseHandle(h);
      SetFileAttributesA((tree / name).c_str(), attributes);
      if (std::string(there) == "Replacing") target.File(name, "old");
      ASSERT_TRUE(CopyFileA((tree / name).c_str(), (reference / name).c_str(), TRUE));
    }
  }
  RunSetup(tree.Path(), target.Path());
  ExpectDoneMessages();
  for (const std::string& name : names)
    EXPECT_EQ(StateOf(target / name), StateOf(reference / name)) << name;
}

// A run ended mid-copy leaves its temporary file; the next run removes such
// files, read-only or not, one with the name this process gives its own
// among them, and no other file.
TEST_F(SetupRun, NextRunRemovesTheTemporaryFilesThatAnEndedRunLeft) {
  TempDir tree, target;
  tree.File("Pkg.bpl", "new");
  target.File("Pkg.bpl", "old");
  char own[32];
  wsprintfA(own, "~vardex%lX.tmp", GetCurrentProcessId());
  for (const char* left : {"~vardex1F2E.tmp", "~VARDEXab.TMP", static_cast<const char*>(own)})
    target.File(left, "part of a package");
  SetFileAttributesA((target / "~VARDEXab.TMP").c_str(), FILE_ATTRIBUTE_READONLY);
  const std::set<std::string> others = {"~vardex.tmp", "~vardexZZ.tmp", "~vardex123456789.tmp",
                                        "x~vardex1.tmp", "~vardex1.tmp.bak"};
  for (const std::string& other : others) target.File(other, "not setup's");

  RunSetup(tree.Path(), target.Path());

  ExpectDoneMessages();
  EXPECT_EQ(ReadFile(target / "Pkg.bpl"), "new");
  std::set<std::string> expected = others;
  expected.insert("Pkg.bpl");
  EXPECT_EQ(FilesIn(target.Path()), expected);
}

// Drive S: is a volume of 1 MB that the test script mounts. The package that
// does not fit fails with the system's reason and stays as it was; the room
// its copy took comes back for the next package.
TEST_F(SetupRun, FullVolumeLeavesTheOldPackageWhole) {
  ULARGE_INTEGER size;
  ASSERT_TRUE(GetDiskFreeSpaceExA("S:\\", nullptr, &size, nullptr))
      << "drive S: missing: run the tests through scripts/test.sh";
  ASSERT_LE(size.QuadPart, 2u << 20) << "drive S: is no small volume";
  TempDir tree, target("S:\\");
  const std::string old = Bytes(200000, 1), big = Bytes(3000000, 2), tiny = Bytes(2000, 3);
  target.File("Pkg.bpl", old);
  tree.File("Pkg.bpl", big);
  tree.File("Tiny.bpl", tiny);

  RunSetup(tree.Path(), target.Path());

  EXPECT_TRUE(ReadFile(target / "Pkg.bpl") == old) << "the old package is not whole";
  EXPECT_TRUE(ReadFile(target / "Tiny.bpl") == tiny) << "the small package did not arrive whole";
  EXPECT_EQ(FilesIn(target.Path()), (std::set<std::string>{"Pkg.bpl", "Tiny.bpl"}));
  ASSERT_EQ(Dialogs().size(), 2u);
  const std::string& report = Dialogs()[0].text;
  EXPECT_EQ(report.rfind("1 of 2 package files were copied.", 0), 0u) << report;
  ExpectReportListsCopy(report, tree / "Pkg.bpl", target / "Pkg.bpl", ERROR_DISK_FULL);
  EXPECT_EQ(report.find(tree / "Tiny.bpl"), std::string::npos) << report;
}

TEST_F(SetupRun, PackageInsideTheSystemDirectoryIsNotCopiedOntoItself) {
  TempDir tree;
  tree.File("sys\\Inside.bpl", "already there");
  tree.File("lib\\Outside.bpl", "from the library");
  RunSetup(tree.Path(), tree / "sys");
  EXPECT_EQ(ReadFile(tree / "sys\\Inside.bpl"), "already there");
  EXPECT_EQ(ReadFile(tree / "sys\\Outside.bpl"), "from the library");
  for (const auto& [from, to] : Recorder::copies)
    EXPECT_NE(from, tree / "sys\\Inside.bpl") << "copied onto itself";
  ExpectDoneMessages();
}

// The system directory reaches the package through a hard link whose name
// differs only in letter case: the package is its own target all the same,
// whether or not the directory could be listed to its end.
class SamePackageTwoSpellings : public SetupRun, public ::testing::WithParamInterface<bool> {};

TEST_P(SamePackageTwoSpellings, IsNotCopiedOntoItself) {
  const bool listingBreaks = GetParam();
  TempDir tree;
  tree.File("lib\\Linked.bpl", "the package");
  tree.Folder("sys");
  ASSERT_TRUE(CreateHardLinkA((tree / "sys\\LINKED.BPL").c_str(),
                              (tree / "lib\\Linked.bpl").c_str(), nullptr));
  static std::string listing;
  static HANDLE listingSearch;
  listing = listingBreaks ? tree / "sys\\*.*" : "";
  listingSearch = nullptr;
  Sys().FindFirstFile = [](LPCWSTR pattern, LPWIN32_FIND_DATAW data) WINAPI -> HANDLE {
    bool exact;
    HANDLE h = Recorder::First(pattern, data);
    if (ToAnsi(pattern, exact) == listing) listingSearch = h;
    return h;
  };
  Sys().FindNextFile = [](HANDLE h, LPWIN32_FIND_DATAW data) WINAPI -> BOOL {
    if (h == listingSearch) {
      SetLastError(ERROR_NETNAME_DELETED);
      return FALSE;
    }
    return Recorder::Next(h, data);
  };

  RunSetup(tree / "lib", tree / "sys");

  EXPECT_TRUE(Recorder::copies.empty());
  EXPECT_EQ(ReadFile(tree / "lib\\Linked.bpl"), "the package");
  ExpectDoneMessages();
}

INSTANTIATE_TEST_SUITE_P(Listing, SamePackageTwoSpellings, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "BreaksOff" : "Whole";
                         });

// A failure inside the run: the page is idle again before the default
// exception display shows it.
BOOL WINAPI ExplodingCopy(LPCSTR, LPCSTR, BOOL) { throw Exception("The disk caught fire"); }

TEST_F(SetupRun, FailureInsideTheRunLeavesThePageIdle) {
  TempDir tree, target;
  tree.File("Pkg.bpl");
  Sys().CopyFile = ExplodingCopy;
  RunSetup(tree.Path(), target.Path());
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].caption, app_->Title());
  EXPECT_EQ(Dialogs()[0].text, "The disk caught fire.");
  ExpectIdle();
  EXPECT_FALSE(app_->Terminated());
}

TEST_F(SetupRun, FolderLinkBackIntoTheTreeIsNotFollowed) {
  // Made by the test script: a folder whose subfolder "back" links to it.
  const std::string tree = "C:\\vardex-fixtures\\linkloop";
  ASSERT_NE(GetFileAttributesA((tree + "\\sub\\back").c_str()), INVALID_FILE_ATTRIBUTES)
      << "fixture missing: run the tests through scripts/test.sh";
  TempDir target;
  RunSetup(tree, target.Path());
  EXPECT_EQ(FilesIn(target.Path()), (std::set<std::string>{"Top.bpl", "Sub.bpl"}));
  for (const std::string& pattern : Recorder::patterns)
    EXPECT_EQ(pattern.find("\\back\\"), std::string::npos) << pattern;
  EXPECT_EQ(Recorder::copies.size(), 2u);
}

TEST_F(SetupRun, DriveRootsGiveDoubledBackslashes) {
  // Drive Q: is mapped by the test script to a folder of its own.
  ASSERT_NE(GetFileAttributesA("Q:\\"), INVALID_FILE_ATTRIBUTES)
      << "drive Q: missing: run the tests through scripts/test.sh";
  TempDir target;
  struct Cleanup {
    ~Cleanup() {
      DeleteFileA("Q:\\Root.bpl");
      DeleteFileA("Q:\\Copied.dpl");
      DeleteFileA("Q:\\Own.bpl");
      DeleteFileA("Q:\\sub\\Sub.bpl");
      RemoveDirectoryA("Q:\\sub");
    }
  } cleanup;
  HANDLE h = CreateFileA("Q:\\Root.bpl", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n;
  WriteFile(h, "root", 4, &n, nullptr);
  CloseHandle(h);
  CreateDirectoryA("Q:\\sub", nullptr);
  CopyFileA("Q:\\Root.bpl", "Q:\\sub\\Sub.bpl", FALSE);
  CopyFileA("Q:\\Root.bpl", "Q:\\Own.bpl", FALSE);

  // The program's own file at the root, spelled with one backslash: the walk
  // forms it with two, so it is visited and collected like any other.
  app_.reset();
  ScopedSystemApi seam;
  Sys().GetModuleFileName = [](HMODULE, LPSTR buffer, DWORD size) WINAPI -> DWORD {
    lstrcpynA(buffer, "Q:\\Own.bpl", static_cast<int>(size));
    return 10;
  };
  app_ = std::make_unique<TApplication>();

  RunSetup("Q:\\", target.Path());
  EXPECT_EQ(Recorder::patterns.front(), "Q:\\\\*.*");
  std::set<std::string> sources;
  for (const auto& [from, to] : Recorder::copies) sources.insert(from);
  EXPECT_EQ(sources,
            (std::set<std::string>{"Q:\\\\Root.bpl", "Q:\\\\Own.bpl", "Q:\\\\sub\\Sub.bpl"}));
  EXPECT_EQ(ReadFile(target / "Root.bpl"), "root");

  // The system directory at the root: targets with the doubled backslash.
  TempDir tree;
  tree.File("Copied.dpl", "copied");
  Recorder::copies.clear();
  RunSetup(tree.Path(), "Q:\\");
  ASSERT_EQ(Recorder::copies.size(), 1u);
  EXPECT_EQ(Recorder::copies[0].second, "Q:\\\\Copied.dpl");
  EXPECT_EQ(ReadFile("Q:\\Copied.dpl"), "copied");
}

TEST_F(SetupRun, CloseDuringTheRunLetsItFinishThenEnds) {
  TempDir tree, target;
  for (int i = 0; i < 5; ++i) tree.File("P" + std::to_string(i) + ".bpl", "p");
  Recorder::onNext = [this](size_t n) {
    if (n == 2) PostMessageA(form_->Handle(), WM_CLOSE, 0, 0);
  };
  RunSetup(tree.Path(), target.Path());
  EXPECT_TRUE(app_->Terminated());
  EXPECT_EQ(FilesIn(target.Path()).size(), 5u) << "the walk and the copying went on";
  EXPECT_TRUE(Dialogs().empty()) << "the final messages closed by themselves";
  ExpectIdle();
}

TEST_F(SetupRun, UserCanGoBackAndChangeFoldersDuringTheWalk) {
  TempDir tree, other, target, newTarget;
  for (int i = 0; i < 4; ++i) tree.File("T" + std::to_string(i) + ".bpl", "t");
  other.File("Other.bpl", "o");
  Recorder::onNext = [&](size_t n) {
    if (n != 2) return;
    // Mid-walk: only "Run setup!" and "Quit" are disabled.
    EXPECT_FALSE(form_->Button4->Enabled());
    EXPECT_FALSE(form_->Button5->Enabled());
    EXPECT_TRUE(form_->Button2->Enabled());
    // Escape finds "Quit" disabled; Enter presses the focused "<< Back".
    form_->Button2->SetFocus();
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
    form_->DirectoryListBox2->SetDirectory(newTarget.Path());
    form_->DirectoryListBox1->SetDirectory(other.Path());
  };
  RunSetup(tree.Path(), target.Path());
  EXPECT_FALSE(app_->Terminated());
  EXPECT_EQ(VisiblePage(), form_->TabSheet2) << "<< Back was pressed during the walk";
  EXPECT_TRUE(FilesIn(target.Path()).empty());
  EXPECT_EQ(FilesIn(newTarget.Path()).size(), 4u) << "copies go to the folder chosen last";
  EXPECT_FALSE(Exists(newTarget / "Other.bpl")) << "the walk kept its folder";
  ExpectDoneMessages();
  ExpectIdle();
}

// The code page cannot spell "Ω", "ā" or Cyrillic letters (this assumes the
// Western code page that the test prefix has). Such a folder is walked
// through its short name, beside its look-alike "Odir"; such a package is not
// copied and is reported: "pākage.bpl" must not bring in "pakage.bpl", the
// file its look-alike spelling names. On a volume without short names the
// folder is reported too.
TEST_F(SetupRun, NamesTheCodePageCannotSpellAreReachedOrReportedNeverMisused) {
  ASSERT_EQ(GetACP(), 1252u) << "the names below assume the Western code page";
  TempDir tree;
  const std::wstring root = Wide(tree.Path());
  WideFolder(root + L"\\\u03A9dir");
  WideFile(root + L"\\\u03A9dir\\Omega.bpl", "omega");
  tree.Folder("Odir");
  tree.File("Odir\\Inside.bpl", "the look-alike folder's");
  WideFile(root + L"\\p\u0101kage.bpl", "macron");
  tree.File("pakage.bpl", "plain");
  WideFile(root + L"\\\u041F\u0430\u043A\u0435\u0442.bpl", "cyrillic");
  WideFile(root + L"\\\u041F\u0430\u043A\u0435\u0442.txt", "no package, not reported");

  for (const bool shortNames : {true, false}) {
    SCOPED_TRACE(shortNames ? "short names" : "no short names");
    std::optional<NoShortNames> none;
    if (!shortNames) none.emplace();
    TempDir target;
    Recorder::copies.clear();
    const size_t seen = Dialogs().size();
    RunSetup(tree.Path(), target.Path());

    std::set<std::string> expected = {"pakage.bpl", "Inside.bpl"};
    if (shortNames) expected.insert("Omega.bpl");
    EXPECT_EQ(FilesIn(target.Path()), expected);
    EXPECT_EQ(ReadFile(target / "pakage.bpl"), "plain");
    EXPECT_EQ(ReadFile(target / "Inside.bpl"), "the look-alike folder's");
    if (shortNames) {
      EXPECT_EQ(ReadFile(target / "Omega.bpl"), "omega");
      // Copied from the folder itself, through a name that leads there.
      const auto from =
          std::find_if(Recorder::copies.begin(), Recorder::copies.end(),
                       [](const auto& c) { return ExtractFileName(c.first) == "Omega.bpl"; });
      ASSERT_NE(from, Recorder::copies.end());
      EXPECT_TRUE(SameFolder(from->first, root + L"\\\u03A9dir\\Omega.bpl")) << from->first;
    }
    ASSERT_EQ(Dialogs().size(), seen + 2);
    const std::string& report = Dialogs()[seen].text;
    EXPECT_EQ(Dialogs()[seen].caption, "Error");
    EXPECT_EQ(
        report.rfind(shortNames ? "3 of 3 package files were copied. 2 names cannot be written"
                                : "2 of 2 package files were copied. 3 names cannot be written",
                     0),
        0u)
        << report;
    for (const char* name : {"p?kage.bpl", "?????.bpl"})
      ExpectReportLists(report, tree / name, ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(report.find("?dir") != std::string::npos, !shortNames) << report;
    EXPECT_EQ(report.find(".txt"), std::string::npos);
    EXPECT_EQ(Dialogs()[seen + 1].text, kHint);
    ExpectIdle();
  }
}

// Started inside a folder the code page cannot spell, as a user who opens
// the library there does: page 1 is that folder, not its look-alike beside
// it, and a run with nothing changed copies its package and says it is done.
TEST_F(SetupRun, StartedInsideAFolderTheCodePageCannotSpellCopiesItsPackages) {
  TempDir tree, target;
  const std::wstring omega = Wide(tree.Path()) + L"\\\u03A9dir";
  WideFolder(omega);
  WideFolder(omega + L"\\inner");
  WideFile(omega + L"\\Omega.bpl", "omega");
  tree.Folder("Odir");
  tree.File("Odir\\Other.bpl", "the look-alike folder's");
  ASSERT_TRUE(SetCurrentDirectoryW((omega + L"\\inner").c_str()));

  StartDialog();
  EXPECT_TRUE(SameFolder(form_->DirectoryListBox1->Directory(), omega))
      << form_->DirectoryListBox1->Directory();
  RunSetup(form_->DirectoryListBox1->Directory(), target.Path());
  EXPECT_EQ(FilesIn(target.Path()), std::set<std::string>{"Omega.bpl"});
  EXPECT_EQ(ReadFile(target / "Omega.bpl"), "omega");
  ExpectDoneMessages();
}

// Folders whose search fails for another reason than having no entries: too
// long a path, no right to list it, a search that breaks off part-way. The
// packages elsewhere are copied, and each such folder is reported.
TEST_F(SetupRun, FoldersThatCannotBeReadAreReported) {
  TempDir tree, target;
  tree.File("Fine.bpl", "fine");
  tree.File("Denied\\Hidden.bpl");
  tree.File("Broken\\A.bpl", "a");
  tree.File("Broken\\B.bpl");
  // A folder path of exactly 257 characters, holding a package.
  std::string deep = tree.Path();
  while (deep.size() + 11 < 257) {
    deep += "\\" + std::string(std::min<size_t>(100, 257 - deep.size() - 12), 'd');
    CreateDirectoryA(deep.c_str(), nullptr);
  }
  deep += "\\" + std::string(257 - deep.size() - 1, 'e');
  ASSERT_EQ(deep.size(), 257u);
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + Wide(deep)).c_str(), nullptr));
  WideFile(L"\\\\?\\" + Wide(deep) + L"\\Deep.bpl", "deep");

  static std::string denied, broken;
  denied = tree / "Denied\\*.*";
  broken = tree / "Broken\\*.*";
  static HANDLE brokenSearch;
  brokenSearch = nullptr;
  Sys().FindFirstFile = [](LPCWSTR pattern, LPWIN32_FIND_DATAW data) WINAPI -> HANDLE {
    bool exact;
    const std::string p = ToAnsi(pattern, exact);
    if (p == denied) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    HANDLE h = Recorder::First(pattern, data);
    if (p == broken) brokenSearch = h;
    return h;
  };
  Sys().FindNextFile = [](HANDLE h, LPWIN32_FIND_DATAW data) WINAPI -> BOOL {
    if (h == brokenSearch && Recorder::entries.back().path.find("\\A.bpl") != std::string::npos) {
      SetLastError(ERROR_NETNAME_DELETED);
      return FALSE;
    }
    return Recorder::Next(h, data);
  };

  RunSetup(tree.Path(), target.Path());

  EXPECT_EQ(ReadFile(target / "Fine.bpl"), "fine");
  ASSERT_EQ(Dialogs().size(), 2u);
  const std::string& report = Dialogs()[0].text;
  EXPECT_EQ(Dialogs()[0].caption, "Error") << "not \"Setup done.\" while folders went unread";
  EXPECT_NE(report.find("package files were copied. 3 folders could not be read."),
            std::string::npos)
      << report;
  ExpectReportLists(report, tree / "Denied", ERROR_ACCESS_DENIED);
  ExpectReportLists(report, deep, ERROR_FILENAME_EXCED_RANGE);
  ExpectReportLists(report, tree / "Broken", ERROR_NETNAME_DELETED);
  EXPECT_FALSE(Exists(target / "Deep.bpl"));
  EXPECT_FALSE(Exists(target / "Hidden.bpl"));
  ExpectIdle();
}

// A walk sets the progress line for every file, far faster than a screen
// shows; the line repaints at most 25 times a second and still ends on the
// latest path by itself.
TEST_F(SetupRun, ProgressLineRepaintsAtScreenPaceAndCatchesUp) {
  TLabel* label = StartDialog()->Label4;
  const int paintsBefore = label->PaintCount();
  const DWORD start = GetTickCount();
  std::string path;
  for (int i = 0; i < 20000; ++i) {
    path = "C:\\tree\\file" + std::to_string(i) + ".txt";
    label->SetCaption(path);
    if (i % 100 == 0) app_->ProcessMessages();
  }
  const DWORD elapsed = GetTickCount() - start;
  EXPECT_LE(label->PaintCount() - paintsBefore, static_cast<int>(elapsed / 40 + 2));
  EXPECT_EQ(label->Caption(), path);

  const DWORD waitStart = GetTickCount();
  while (WindowTextOf(label) != path && GetTickCount() - waitStart < 5000) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    app_->ProcessMessages();
  }
  EXPECT_EQ(WindowTextOf(label), path) << "the last caption shows without another change";
}

// The system's millisecond count wraps after 49.7 days: the pacing reads
// two counts by their difference, which stays right across the wrap.
TEST_F(SetupRun, ProgressLinePacingHoldsAcrossTheTickCountWrap) {
  static DWORD now;
  Sys().GetTickCount = []() WINAPI { return now; };
  TLabel* label = StartDialog()->Label4;
  struct Step {
    DWORD now;
    const char* caption;
    bool shownAtOnce;
  };
  const Step steps[] = {
      {0xFFFFFFF0, "a", true},  {0x00000004, "b", false},  // 20 ms later, across the wrap
      {0xFFFFFFF0, "c", true},                             // read as 49.7 days later
      {0x00000018, "d", true},                             // 40 ms later, across the wrap
      {0x00000020, "e", false},                            // 8 ms later
  };
  std::string shown = WindowTextOf(label);
  for (const Step& step : steps) {
    now = step.now;
    label->SetCaption(step.caption);
    if (step.shownAtOnce) shown = step.caption;
    EXPECT_EQ(WindowTextOf(label), shown) << "after " << step.caption;
    // The catch-up timer shows a held caption on its tick and stops on the
    // next one: sent here, at the same count.
    SendMessageA(label->Handle(), WM_TIMER, 1, 0);
    SendMessageA(label->Handle(), WM_TIMER, 1, 0);
    shown = step.caption;
    EXPECT_EQ(WindowTextOf(label), shown);
  }
}

}  // namespace
