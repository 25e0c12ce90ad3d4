// Every call that a setup run makes through the system seam, made to fail in
// turn: alone, together with every call after it (a volume that went away),
// and together with the next call of the same entry (the answer to a failure
// failing too). The run's design package is added to two IDEs, one with an
// earlier install of it. Before each call of every run and after the run, a
// stop at that moment would leave each package whole, old or new, and every
// package that an IDE had registered before still registered there. After
// each run every package in the system directory is whole, old or new, the
// library is as it was, no temporary copy is left behind, the reports tell
// the truth and the page is idle again.
#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include "base/strutils.h"
#include "counted_seam.h"
#include "files/packagecopy.h"
#include "gui_fixture.h"
#include "scratch_registry.h"
#include "test_packages.h"

void PrintTo(CountedSeam::Failing failing, std::ostream* out) {
  switch (failing) {
    case CountedSeam::Failing::Once:
      *out << "one call";
      break;
    case CountedSeam::Failing::FromThenOn:
      *out << "every call from k on";
      break;
    case CountedSeam::Failing::AndNextOfSameEntry:
      *out << "call k and the next of its entry";
      break;
  }
}

namespace {

const char kDone[] = "Setup done.";
const char kHint[] = "Now you have to install Vardex design packages in your Borland environment";

struct FileRow {
  std::string path;  // below the components directory
  std::string contents;
};

// The components directory holds the system directory "sys": the walk finds
// the older versions there and the package that is only there, in place.
// The design package of Delphi 6 and C++Builder 6 needs the library's
// run-time package.
const std::vector<FileRow>& Fixture() {
  static const std::vector<FileRow> rows = {
      {"A\\Newer.bpl", "Newer, the new version, read-only"},
      {"A\\notes.txt", "no package"},
      {"B\\Twice.bpl", "Twice as found in B"},
      {"C\\Twice.bpl", "Twice as found in C, longer than the one in B"},
      {"D\\dclvardex.bpl", TestPackage(Machine::X86, "dclvardex.bpl")},
      {"D\\vardexrt.bpl", TestPackage(Machine::X86, "vardexrt.bpl")},
      {"sys\\Newer.bpl", "Newer, the old version"},
      {"sys\\Twice.bpl", "Twice, old"},
      {"sys\\InPlace.dpl", "InPlace, found where it belongs"},
  };
  return rows;
}

// The IDEs' lists, each value a name and its data: Delphi 6 has an earlier
// install of the design package, enabled and switched off, and a package of
// its own; C++Builder 6 has none yet.
struct ValueRow {
  const char* key;
  const char* name;
  const char* data;
};
const ValueRow kIdeFixture[] = {
    {"Delphi\\6.0\\Known Packages", "C:\\old\\dclvardex.bpl", "Vardex, earlier"},
    {"Delphi\\6.0\\Known Packages", "$(DELPHI)\\Bin\\dclstd60.bpl", "Standard Components"},
    {"Delphi\\6.0\\Disabled Packages", "C:\\older\\DCLVARDEX.BPL", "Vardex, switched off"},
    {"C++Builder\\6.0\\Known Packages", nullptr, nullptr},
};
const char* const kIdeLists[] = {"Delphi\\6.0\\Known Packages", "Delphi\\6.0\\Disabled Packages",
                                 "C++Builder\\6.0\\Known Packages",
                                 "C++Builder\\6.0\\Disabled Packages"};
const char* const kIdes[] = {"Delphi 6", "C++Builder 6"};
std::string IdeList(const std::string& list) { return "HKCU\\Software\\Borland\\" + list; }

// The package files that an IDE has registered, enabled or switched off, by
// file name in lower case.
std::set<std::string> Registered(const ScratchRegistry& registry, const std::string& ide) {
  std::set<std::string> names;
  for (const char* list : {"\\Known Packages", "\\Disabled Packages"})
    for (const auto& [name, data] : registry.Values(IdeList(ide + list)))
      names.insert(AsciiLowerCase(name.substr(name.rfind('\\') + 1)));
  return names;
}

// The IDE's key below Borland: "Delphi 6" -> "Delphi\\6.0".
std::string IdeKey(const std::string& ide) {
  const size_t space = ide.rfind(' ');
  return ide.substr(0, space) + "\\" + ide.substr(space + 1) + ".0";
}
const char kReadOnly[] = "A\\Newer.bpl";
const char kSystem[] = "sys";

std::string FileName(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

bool InSystem(const std::string& relative) { return relative.rfind("sys\\", 0) == 0; }

bool IsPackage(const std::string& path) {
  const std::string extension = path.substr(path.size() - 4);
  return extension == ".bpl" || extension == ".dpl";
}

// A file's size and a hash of its bytes (FNV-1a): enough to tell apart the
// few versions of the fixture's packages, and quick to read before every
// call of every run.
struct Version {
  ULONGLONG size = 0;
  ULONGLONG hash = 14695981039346656037ull;

  void Add(const char* bytes, size_t n) {
    size += n;
    for (size_t i = 0; i < n; ++i)
      hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  }
  bool operator==(const Version& o) const { return size == o.size && hash == o.hash; }
};

Version VersionOf(const std::string& contents) {
  Version v;
  v.Add(contents.data(), contents.size());
  return v;
}

// What `path` holds on the disk now, read past the seam; false when there is
// no file to read.
bool ReadVersion(const std::string& path, Version& version) {
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char buffer[4096];  // a package of the fixture in one read
  DWORD n = 0;
  while (::ReadFile(h, buffer, sizeof(buffer), &n, nullptr) && n > 0) {
    version.Add(buffer, n);
    if (n < sizeof(buffer)) break;
  }
  CloseHandle(h);
  return true;
}

// Files below `root` by relative path, with their contents.
void ReadTree(const std::string& root, const std::string& relative,
              std::map<std::string, std::string>& files) {
  WIN32_FIND_DATAA data;
  const std::string folder = relative.empty() ? root : root + "\\" + relative;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    const std::string child = relative.empty() ? name : relative + "\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ReadTree(root, child, files);
    else
      files[child] = ReadFile(root + "\\" + child);
  } while (FindNextFileA(h, &data));
  FindClose(h);
}

// Whether the run that logged `log` was made to fail in removing the
// temporary copy `path`: in the delete, or in the attribute calls that a
// refused delete of a read-only copy brings.
bool FailedRemoving(const std::vector<SeamCall>& log, const std::string& path) {
  const auto on = [&path](const SeamCall& c) { return !c.args.empty() && c.args[0] == path; };
  for (size_t i = 0; i < log.size(); ++i) {
    if (!log[i].failed || !on(log[i])) continue;
    for (size_t j = i + 1; j-- > 0;) {
      const std::string entry = log[j].entry;
      if (!on(log[j])) break;
      if (entry == "DeleteFile") return true;
      if (entry != "GetFileAttributesEx" && entry != "SetFileAttributes") break;
    }
  }
  return false;
}

// The folders whose walk was made to fail: a search that did not start, or
// broke off. The walk ends where the copying starts, with the search for
// copies that an ended run left.
std::set<std::string> UnreadFolders(const std::vector<SeamCall>& log) {
  std::set<std::string> folders;
  std::map<std::string, std::string> searches;  // handle, folder
  for (const SeamCall& c : log) {
    const std::string entry = c.entry;
    if (entry == "FindFirstFile") {
      if (c.args[0].find("~vardex") != std::string::npos) break;
      const std::string folder = c.args[0].substr(0, c.args[0].rfind('\\'));
      if (c.failed)
        folders.insert(folder);
      else
        searches[c.result] = folder;
    }
    if (entry == "FindNextFile" && c.failed) folders.insert(searches[c.args[0]]);
  }
  return folders;
}

// No program runs: the programs that run in the prefix beside the test
// (another test's, Wine's own) would change the number of calls of the
// listing from one run to the next. Set before the seam is counted, so that
// the listing's first call still counts and fails in turn.
struct NoProgramsRunning {
  NoProgramsRunning() {
    Sys().Process32First = [](HANDLE, LPPROCESSENTRY32W) WINAPI -> BOOL {
      SetLastError(ERROR_NO_MORE_FILES);
      return FALSE;
    };
  }
};

class RunOnFixture : public GuiTest {
 protected:
  // Opens page 3, where each run starts.
  void SetUp() override {
    GuiTest::SetUp();
    // A package's name in the system directory holds its old version or
    // one that the library has of it. (The library, which the run only
    // reads, is checked when the run has ended.)
    for (const FileRow& row : Fixture()) {
      if (!InSystem(row.path) || !IsPackage(row.path)) continue;
      std::vector<Version>& versions = wholeVersions_[row.path];
      for (const FileRow& other : Fixture())
        if (FileName(other.path) == FileName(row.path))
          versions.push_back(VersionOf(other.contents));
    }
    checking_ = this;
    seam_.BeforeEachCall([](const char* entry) {
      const DWORD error = GetLastError();
      checking_->CheckStop(checking_->seam_.Count(), entry);
      SetLastError(error);
    });
    // Every reading a second after the last: the pause before a second try
    // of a package in use, which many failures bring, passes at once.
    Sys().GetTickCount = []() WINAPI -> DWORD {
      static DWORD now = 0;
      return now += 1000;
    };
    StartDialog();
    Click(form_->Button3);
    Click(form_->Button11);
    AnswerDialogs();
    Answerer().SetChoice([](const SeenDialog& d) {
      return d.caption == "Confirm" ? std::string("Add to the IDE") : d.buttons.back();
    });
  }
  void TearDown() override {
    seam_.BeforeEachCall(nullptr);
    checking_ = nullptr;
    SetCurrentDirectoryA(startDir_.c_str());
    GuiTest::TearDown();
  }

  // One run on a fresh copy of the fixture, call `k` failing (none for 0).
  // Returns what it broke, "" for nothing.
  std::string Run(size_t k) {
    root_ = base_ / ("run" + std::to_string(runs_));
    CreateDirectoryA(root_.c_str(), nullptr);
    for (const FileRow& row : Fixture()) {
      const std::string path = root_ + "\\" + row.path;
      CreateDirectoryA(path.substr(0, path.rfind('\\')).c_str(), nullptr);
      WriteWhole(path, row.contents);
    }
    SetFileAttributesA((root_ + "\\" + kReadOnly).c_str(), FILE_ATTRIBUTE_READONLY);
    registry_.Clear();
    for (const ValueRow& row : kIdeFixture) {
      if (row.name)
        registry_.Value(IdeList(row.key), row.name, row.data);
      else
        registry_.Key(IdeList(row.key));
    }
    for (const char* ide : kIdes) registeredBefore_[ide] = Registered(registry_, IdeKey(ide));
    return RunAgain(k);
  }

  // A run on the fixture as the last run left it.
  std::string RunAgain(size_t k) {
    form_->DirectoryListBox1->SetDirectory(root_);
    form_->DirectoryListBox2->SetDirectory(root_ + "\\" + kSystem);
    const size_t seen = Dialogs().size();
    ++runs_;
    stop_ = {};
    registryBefore_ = registry_.Dump();
    seam_.Restart(k, failing_);
    Click(form_->Button4);
    seam_.Stop();
    CheckStop(0, "");
    return Broken(std::vector<SeenDialog>(Dialogs().begin() + seen, Dialogs().end()));
  }

  // What a stop before call `call` (0: after the run) would leave, as the
  // disk and the registry hold them now: each package's name holds a whole
  // version of it, and each package an IDE had registered is still
  // registered there. Temporary copies may be there. Only the run's first
  // such stop is kept.
  void CheckStop(size_t call, const char* entry) {
    if (!stop_.left.empty()) return;
    ++checks_;
    for (const auto& [relative, versions] : wholeVersions_) {
      Version v;
      if (!ReadVersion(root_ + "\\" + relative, v))
        stop_.left += "\n    " + relative + " is gone";
      else if (std::find(versions.begin(), versions.end(), v) == versions.end())
        stop_.left +=
            "\n    " + relative + " holds no whole version (" + std::to_string(v.size) + " bytes)";
    }
    // The lists change only in the calls that write them: read after
    // each such call, and at the start and the end of the run.
    const std::vector<SeamCall>& log = seam_.Log();
    const size_t previous = call ? call - 1 : log.size();  // the calls before this stop
    const std::string last = previous ? log[previous - 1].entry : "";
    if (call <= 1 || last == "RegSetValueEx" || last == "RegDeleteValue") {
      ++listChecks_;
      for (const auto& [ide, before] : registeredBefore_) {
        const std::set<std::string> now = Registered(registry_, IdeKey(ide));
        for (const std::string& name : before)
          if (!now.count(name)) stop_.left += "\n    " + ide + " no longer has " + name;
      }
    }
    if (stop_.left.empty()) return;
    stop_.call = call;
    stop_.entry = entry;
    stop_.log = seam_.Log();
  }

  static void WriteWhole(const std::string& path, const std::string& contents) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(h);
  }

  std::string Broken(const std::vector<SeenDialog>& dialogs) {
    std::map<std::string, std::string> files;
    ReadTree(root_, "", files);
    std::string broken;
    const auto fail = [&broken](const std::string& what) { broken += "\n  " + what; };

    if (!stop_.left.empty())
      fail((stop_.call
                ? "a stop before call " + std::to_string(stop_.call) + " (" + stop_.entry + ")"
                : std::string("a stop after the run")) +
           " would leave:" + stop_.left);

    // The library outside the system directory is as it was.
    for (const FileRow& row : Fixture())
      if (!InSystem(row.path) && files[row.path] != row.contents)
        fail(std::string(row.path) + " changed");
    if (!(GetFileAttributesA((root_ + "\\" + kReadOnly).c_str()) & FILE_ATTRIBUTE_READONLY))
      fail(std::string(kReadOnly) + " lost its read-only attribute");

    // Each package in the system directory holds a whole version of itself.
    for (const auto& [relative, contents] : files) {
      if (!InSystem(relative)) {
        if (std::none_of(Fixture().begin(), Fixture().end(),
                         [&](const FileRow& row) { return relative == row.path; }))
          fail(relative + " appeared in the library");
        continue;
      }
      const std::string name = FileName(relative);
      if (IsTemporaryCopyName(name)) {
        if (!FailedRemoving(seam_.Log(), root_ + "\\" + relative))
          fail(relative + " left behind");
        else
          leftover_ = true;
        continue;
      }
      if (std::none_of(Fixture().begin(), Fixture().end(), [&](const FileRow& row) {
            return FileName(row.path) == name && contents == row.contents;
          }))
        fail(relative + " is no whole version of the package: \"" + contents + "\"");
    }
    for (const FileRow& row : Fixture())
      if (InSystem(row.path) && !files.count(row.path)) fail(std::string(row.path) + " is gone");

    // The report: "Setup done." only when every package is in place;
    // otherwise each package that is not, or a folder not read that holds
    // it, is named.
    if (dialogs.size() < 2 || dialogs[1].text.rfind(kHint, 0) != 0) {
      fail("the run did not end with its two messages");
      for (const SeenDialog& d : dialogs) fail("  \"" + d.caption + "\": " + d.text);
    } else {
      const std::string& report = dialogs[0].text;
      for (const std::string& folder : UnreadFolders(seam_.Log()))
        if (report.find(folder + ":\n") == std::string::npos)
          fail("the report does not name " + folder + ", not read to its end:\n" + report);
      for (const auto& [relative, contents] : clean_) {
        if (files[relative] == contents) continue;
        if (report == kDone) {
          fail("\"Setup done.\" while " + relative + " holds \"" + files[relative] + "\"");
          continue;
        }
        bool named = report.find(root_ + "\\" + relative + ":\n") != std::string::npos;
        for (const FileRow& row : Fixture()) {
          if (FileName(row.path) != FileName(relative)) continue;
          for (std::string folder = root_ + "\\" + row.path; folder.size() > root_.size();) {
            folder.resize(folder.rfind('\\'));
            named = named || report.find(folder + ":\n") != std::string::npos;
          }
        }
        if (!named) fail("the report does not name " + relative + ":\n" + report);
      }
    }

    IdesBroken(dialogs, fail);

    char label[MAX_PATH] = {};
    GetWindowTextA(form_->Label4->Handle(), label, sizeof(label));
    if (std::string(label) != "-") fail(std::string("the progress line shows ") + label);
    if (!form_->Button4->Enabled() || !form_->Button5->Enabled())
      fail("\"Run setup!\" or \"Quit\" stays disabled");
    return broken;
  }

  // What the IDEs' lists hold after the run, against what the run's
  // messages say: nothing changed without the offer; what the report says
  // was added is there; a report of success only when both IDEs have the
  // package in place of its earlier install, and every IDE that has not
  // named with what failed.
  template <typename Fail>
  void IdesBroken(const std::vector<SeenDialog>& dialogs, Fail fail) {
    if (dialogs.size() == 2) {
      if (registry_.Dump() != registryBefore_) fail("the IDEs' lists changed without the offer");
      return;
    }
    if (dialogs.size() != 4 || dialogs[2].caption != "Confirm") {
      fail("after the reminder: not the offer and its report");
      for (const SeenDialog& d : dialogs) fail("  \"" + d.caption + "\": " + d.text);
      return;
    }
    const std::string target = root_ + "\\" + kSystem + "\\dclvardex.bpl";
    const std::map<std::string, std::map<std::string, std::string>> done = {
        {"Delphi\\6.0\\Known Packages",
         {{"$(DELPHI)\\Bin\\dclstd60.bpl", "Standard Components"},
          {target, "Vardex Standard Components"}}},
        {"Delphi\\6.0\\Disabled Packages", {}},
        {"C++Builder\\6.0\\Known Packages", {{target, "Vardex Standard Components"}}},
        {"C++Builder\\6.0\\Disabled Packages", {}},
    };
    const SeenDialog& report = dialogs[3];
    for (const char* ide : kIdes) {
      bool whole = true;
      for (const auto& [list, values] : done)
        if (list.rfind(IdeKey(ide) + "\\", 0) == 0)
          whole = whole && registry_.Values(IdeList(list)) == values;
      const size_t at = report.text.find(std::string(ide) + ":\n");
      const std::string entry =
          at == std::string::npos ? "" : report.text.substr(at, report.text.find("\n\n", at) - at);
      const bool added = registry_.Values(IdeList(IdeKey(ide) + "\\Known Packages")).count(target);
      if (entry.find("added dclvardex.bpl") != std::string::npos && !added)
        fail(std::string("the report says ") + ide + " got dclvardex.bpl, which it has not:\n" +
             report.text);
      if (!whole &&
          (report.caption == "Information" || (entry.find("failed") == std::string::npos &&
                                               entry.find("nothing added") == std::string::npos)))
        fail(std::string(ide) +
             "'s lists are not as a complete run leaves them, and the report "
             "does not say what failed:\n" +
             report.caption + ": " + report.text + "\n" + registry_.Dump());
    }
  }

  // The first stop in a run that would leave a package broken, what it would
  // leave, and the calls before it.
  struct Stop {
    size_t call = 0;
    std::string entry, left;
    std::vector<SeamCall> log;
  };

  static inline RunOnFixture* checking_ = nullptr;
  std::map<std::string, std::vector<Version>> wholeVersions_;
  Stop stop_;
  size_t checks_ = 0;
  size_t listChecks_ = 0;
  TempDir base_;
  // Before the seam, which counts the calls that these give.
  ScratchRegistry registry_;
  NoProgramsRunning noPrograms_;
  std::map<std::string, std::set<std::string>> registeredBefore_;
  std::string registryBefore_;
  CountedSeam seam_;
  std::string root_;
  size_t runs_ = 0;
  // The system directory's packages after a run where nothing failed.
  std::map<std::string, std::string> clean_;
  bool leftover_ = false;
  CountedSeam::Failing failing_ = CountedSeam::Failing::Once;
};

class RunFaultSweep : public RunOnFixture,
                      public ::testing::WithParamInterface<CountedSeam::Failing> {};

TEST_P(RunFaultSweep, EveryCallFailingLeavesEachPackageWholeAndTheReportTrue) {
  failing_ = GetParam();

  // A run where nothing fails, twice: the same calls in the same order.
  ASSERT_EQ(Run(0), "") << "a run where nothing failed";
  std::map<std::string, std::string> files;
  ReadTree(root_, "", files);
  for (const auto& [relative, contents] : files)
    if (InSystem(relative)) clean_[relative] = contents;
  // "Setup done.", the reminder, the offer and the report of what it added.
  ASSERT_GE(Dialogs().size(), 4u);
  ASSERT_EQ(Dialogs()[Dialogs().size() - 4].text, kDone);
  ASSERT_EQ(Dialogs()[Dialogs().size() - 3].text.rfind(kHint, 0), 0u);
  ASSERT_EQ(Dialogs()[Dialogs().size() - 2].caption, "Confirm");
  ASSERT_EQ(Dialogs().back().caption, "Information") << Dialogs().back().text;
  std::vector<std::string> first;
  for (const SeamCall& call : seam_.Log()) first.push_back(call.entry);
  ASSERT_EQ(Run(0), "");
  std::vector<std::string> second;
  for (const SeamCall& call : seam_.Log()) second.push_back(call.entry);
  ASSERT_EQ(first, second) << "a clean run makes other calls each time";
  const size_t n = first.size();
  const size_t registryCalls = static_cast<size_t>(std::count_if(
      first.begin(), first.end(), [](const std::string& e) { return e.rfind("Reg", 0) == 0; }));

  size_t broken = 0, followUps = 0;
  for (size_t k = 1; k <= n; ++k) {
    leftover_ = false;
    std::string what = Run(k);
    const std::vector<SeamCall> log = seam_.Log();
    // The calls up to the first broken stop, once: with a fault that breaks
    // many runs, one such list is enough to read.
    if (!broken && !stop_.left.empty()) {
      what += "\n  the calls before that stop:";
      for (size_t i = 0; i < stop_.log.size(); ++i)
        what += "\n    " + std::to_string(i + 1) + " " + Describe(stop_.log[i]);
    }
    // What a failed removal left, the next run removes.
    if (leftover_) {
      ++followUps;
      const std::string next = RunAgain(0);
      if (!next.empty()) what += "\n  and the next run:" + next;
    }
    if (what.empty()) continue;
    ++broken;
    ADD_FAILURE() << "k = " << k << ", call " << Describe(log.at(k - 1)) << ":" << what;
  }
  std::cout << "fault sweep of the run (" << ::testing::PrintToString(GetParam()) << "): " << n
            << " call points (" << registryCalls << " of them the registry's), " << runs_
            << " runs (" << followUps << " of them after a failed removal), " << checks_
            << " checks of every package, " << listChecks_
            << " of every IDE's list (after each call that writes one), " << broken << " broken"
            << std::endl;
}

// The steps of each copy, as the seam saw them in a run where nothing failed:
// the package written into a new temporary file, its size compared with the
// original's, its data flushed, and only then the rename over the package,
// which asks to be written through. (Under Wine neither the flush nor the
// write-through shows on the disk.)
TEST_F(RunOnFixture, EachCopyIsWrittenCheckedAndFlushedBeforeItTakesThePackagesName) {
  ASSERT_EQ(Run(0), "");
  const std::vector<SeamCall>& log = seam_.Log();
  const auto on = [](const SeamCall& c, const char* entry, const std::string& path) {
    return c.entry == std::string(entry) && !c.args.empty() && c.args[0] == path;
  };
  size_t copies = 0, moves = 0, begin = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].entry == std::string("CopyFile")) ++copies;
    if (log[i].entry != std::string("MoveFileEx")) continue;
    ++moves;
    SCOPED_TRACE(Describe(log[i]));
    const std::string temporary = log[i].args[0];
    EXPECT_TRUE(IsTemporaryCopyName(FileName(temporary)));
    const DWORD flags = std::stoul(log[i].args[2]);
    EXPECT_TRUE(flags & MOVEFILE_WRITE_THROUGH);
    EXPECT_TRUE(flags & MOVEFILE_REPLACE_EXISTING);
    // The steps since the last rename, in order.
    const auto find = [&](size_t from, auto&& is) {
      for (size_t j = from; j < i; ++j)
        if (is(log[j])) return j;
      return i;
    };
    const size_t copy = find(begin, [&](const SeamCall& c) {
      return c.entry == std::string("CopyFile") && c.args[1] == temporary;
    });
    ASSERT_LT(copy, i) << "no copy into the temporary file";
    EXPECT_EQ(log[copy].args[2], "1") << "the temporary copy may overwrite a file";
    EXPECT_EQ(FileName(log[copy].args[0]), FileName(log[i].args[1]));
    const std::string source = log[copy].args[0];
    const size_t sourceSize =
        find(copy, [&](const SeamCall& c) { return on(c, "GetFileAttributesEx", source); });
    const size_t copySize =
        find(copy, [&](const SeamCall& c) { return on(c, "GetFileAttributesEx", temporary); });
    EXPECT_LT(sourceSize, i) << "the original's size is not read";
    EXPECT_LT(copySize, i) << "the copy's size is not read";
    const size_t open = find(std::max(sourceSize, copySize), [&](const SeamCall& c) {
      return on(c, "CreateFile", temporary) && (std::stoul(c.args[1]) & GENERIC_WRITE);
    });
    ASSERT_LT(open, i) << "the copy is not opened to be flushed after its size is checked";
    const size_t flush = find(open, [&](const SeamCall& c) {
      return c.entry == std::string("FlushFileBuffers") && c.args[0] == log[open].result;
    });
    ASSERT_LT(flush, i) << "the copy's data is not flushed before the rename";
    EXPECT_EQ(log[flush].result, "1");
    begin = i + 1;
  }
  EXPECT_EQ(moves, copies) << "each copy gets the package's name";
  EXPECT_GE(moves, 3u) << "Newer.bpl and both Twice.bpl";
}

INSTANTIATE_TEST_SUITE_P(Failing, RunFaultSweep,
                         ::testing::Values(CountedSeam::Failing::Once,
                                           CountedSeam::Failing::FromThenOn,
                                           CountedSeam::Failing::AndNextOfSameEntry),
                         [](const ::testing::TestParamInfo<CountedSeam::Failing>& info) {
                           switch (info.param) {
                             case CountedSeam::Failing::Once:
                               return "OneCall";
                             case CountedSeam::Failing::FromThenOn:
                               return "EveryCallFromThenOn";
                             default:
                               return "CallAndTheNextOfItsEntry";
                           }
                         });

}  // namespace
