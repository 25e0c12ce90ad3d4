// The setup run against the walk it reports on. Builds a folder tree in a
// temporary folder, then measures, alternating and repeated, in one process:
//
//   floor          the bare walk: same attribute filter, extension test and
//                  copies, no user interface;
//   floor + queue  the same, handling the waiting messages after each file,
//                  as the run must;
//   run            the real dialog: "Run setup!" pressed on the tree, its
//                  two final messages answered at once;
//   queue again    floor + queue once more, as a control: two series of the
//                  same loop differ only by what the machine did meanwhile,
//                  so their ratio shows how far a ratio of medians swings
//                  at this repetition count;
//
// and prints the medians, their ratios, each measure's walk apart from what
// follows it (the copying, and a run's two messages), how often the progress
// label was repainted and the process's working set.
//
// With --tree DIR it measures on a tree that is already there (a real
// library's, as scripts/bench.sh lays them out), and adds what a user would
// otherwise type: a batch file that Wine's cmd runs,
//
//   cmd loop       for /r %f in (*.bpl *.dpl) do copy /y "%f" <system folder>
//
// measured in passes of its own after the others, since the processes it
// starts keep the Wine server and the file system busy after they end.
//
// --only floor|queue|run takes that one measure alone, for a profiler that
// watches the whole process (a second process with one more repetition
// tells the measure from the set-up).
//
// Usage: run_bench [--files N] [--folders M] [--repeat R] [--only MEASURE]
//        run_bench --tree DIR [--repeat R] [--only MEASURE]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/application.h"
#include "dialog_answerer.h"
#include "files/filesearch.h"
#include "files/packagecopy.h"
#include "files/sysapi.h"
#include "timing.h"
#include "wizard/umain.h"

namespace {

struct Options {
  long files = 100000;
  long folders = 10000;
  int repeat = 5;
  std::string tree;  // an existing tree instead of a made one
  std::string only;  // one measure alone: floor, queue or run
};

constexpr long kPackageEvery = 100;  // 1% of the files are packages
constexpr DWORD kPackageSize = 4096;

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* flag = argv[i];
    if (i + 1 >= argc) return false;
    if (std::strcmp(flag, "--tree") == 0) {
      options.tree = argv[++i];
      continue;
    }
    if (std::strcmp(flag, "--only") == 0) {
      options.only = argv[++i];
      if (options.only != "floor" && options.only != "queue" && options.only != "run") return false;
      continue;
    }
    const long value = std::strtol(argv[++i], nullptr, 10);
    if (value < 1) return false;
    if (std::strcmp(flag, "--files") == 0) options.files = value;
    else if (std::strcmp(flag, "--folders") == 0) options.folders = value;
    else if (std::strcmp(flag, "--repeat") == 0) options.repeat = static_cast<int>(value);
    else return false;
  }
  return true;
}

void Progress(const char* text) {
  std::fprintf(stderr, "run_bench: %s\n", text);
  std::fflush(stderr);
}

// --- the tree -----------------------------------------------------------------

struct Tree {
  std::string base;    // holds both folders below
  std::string root;    // the components directory
  std::string target;  // the system directory
  long files = 0;
  long folders = 0;
  long packages = 0;
};

void WriteBytes(const std::string& path, const char* data, DWORD size) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "run_bench: cannot create %s (error %lu)\n", path.c_str(),
                 GetLastError());
    std::exit(1);
  }
  DWORD written = 0;
  WriteFile(h, data, size, &written, nullptr);
  CloseHandle(h);
}

// Folder i > 0 lies in folder (i - 1) / 10, so ten thousand folders stand
// four levels deep; file j lies in folder j % folders. Names mix the letter
// case of the package extensions and carry look-alikes that are no packages.
Tree BuildTree(const Options& options) {
  Tree tree;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  tree.base = std::string(temp) + "vardex-bench-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(tree.base.c_str(), nullptr);
  char full[MAX_PATH];
  if (GetLongPathNameA(tree.base.c_str(), full, MAX_PATH)) tree.base = full;
  tree.root = tree.base + "\\lib";
  tree.target = tree.base + "\\system";
  CreateDirectoryA(tree.target.c_str(), nullptr);

  std::vector<std::string> folders(static_cast<size_t>(options.folders));
  folders[0] = tree.root;
  CreateDirectoryA(tree.root.c_str(), nullptr);
  for (size_t i = 1; i < folders.size(); ++i) {
    folders[i] = folders[(i - 1) / 10] + "\\d" + std::to_string(i);
    CreateDirectoryA(folders[i].c_str(), nullptr);
  }

  static const char* const kPackageExts[] = {".bpl", ".dpl", ".BPL", ".Dpl"};
  static const char* const kOtherExts[] = {".dcu", ".pas", ".bpl.bak", ".txt", ".dcp"};
  const std::string package(kPackageSize, 'p');
  const char other[] = "unit body\r\n";
  for (long j = 0; j < options.files; ++j) {
    const std::string& folder = folders[static_cast<size_t>(j % options.folders)];
    if (j % kPackageEvery == 0) {
      WriteBytes(folder + "\\pkg" + std::to_string(j) + kPackageExts[(j / kPackageEvery) % 4],
                 package.data(), kPackageSize);
      ++tree.packages;
    } else {
      WriteBytes(folder + "\\unit" + std::to_string(j) + kOtherExts[j % 5], other,
                 sizeof(other) - 1);
    }
    ++tree.files;
  }
  tree.folders = options.folders;
  return tree;
}

bool IsPackageName(const char* name);

// Counts what the run looks at in an existing tree, as it walks it.
void CountTree(const std::string& folder, Tree& tree) {
  ++tree.folders;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "\\*.*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (!SearchAdmits(data.dwFileAttributes, faDirectory | faArchive) ||
        std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0)
      continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        CountTree(folder + "\\" + data.cFileName, tree);
      continue;
    }
    ++tree.files;
    if (IsPackageName(data.cFileName)) ++tree.packages;
  } while (FindNextFileA(h, &data));
  FindClose(h);
}

// An existing tree as the components directory; the system directory is a
// temporary folder of its own.
Tree ExistingTree(const std::string& path) {
  Tree tree;
  char full[MAX_PATH];
  tree.root = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr) ? full : path;
  if (tree.root.size() > 3 && tree.root.back() == '\\') tree.root.pop_back();
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  tree.base = std::string(temp) + "vardex-bench-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(tree.base.c_str(), nullptr);
  if (GetLongPathNameA(tree.base.c_str(), full, MAX_PATH)) tree.base = full;
  tree.target = tree.base + "\\system";
  CreateDirectoryA(tree.target.c_str(), nullptr);
  CountTree(tree.root, tree);
  return tree;
}

// The files in the system directory; emptied before each measure, so that
// every measure copies into the same empty folder.
long CountFiles(const std::string& folder, bool remove) {
  long n = 0;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    ++n;
    if (remove) DeleteFileA((folder + "\\" + data.cFileName).c_str());
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return n;
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((path + "\\*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0)
        continue;
      const std::string child = path + "\\" + data.cFileName;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(child);
      else DeleteFileA(child.c_str());
    } while (FindNextFileA(h, &data));
    FindClose(h);
  }
  RemoveDirectoryA(path.c_str());
}

// This process's own processor time: the part of a measure that is not
// spent waiting for the Wine server or for other processes.
double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto seconds = [](const FILETIME& t) {
    return static_cast<double>(static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) /
           1e7;
  };
  return seconds(kernel) + seconds(user);
}

// --- the floors -----------------------------------------------------------------

struct Tally {
  long files = 0;
  long copied = 0;
  int paints = 0;
  double messagesSeconds = 0;  // of a run: from its first message shown to its end
  long held = 0;  // files in the system directory afterwards
  // Where the walk ended and the copying began, from the measure's start:
  // wall clock and this process's processor time.
  double walkSeconds = 0, walkCpu = 0;
};

// Stamps the end of a measure's walk.
struct WalkClock {
  double start = Seconds(), startCpu = CpuSeconds();
  void Stop(Tally& tally) const {
    tally.walkSeconds = Seconds() - start;
    tally.walkCpu = CpuSeconds() - startCpu;
  }
};

bool IsPackageName(const char* name) {
  const char* dot = std::strrchr(name, '.');
  if (!dot || std::strlen(dot) != 4) return false;
  char ext[5];
  for (int i = 0; i < 5; ++i)
    ext[i] = static_cast<char>(dot[i] >= 'A' && dot[i] <= 'Z' ? dot[i] - 'A' + 'a' : dot[i]);
  return std::strcmp(ext, ".bpl") == 0 || std::strcmp(ext, ".dpl") == 0;
}

void ServeQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Walks `path` (a folder, extended in place) as the run does.
void FloorScan(std::string& path, bool serveQueue, Tally& tally,
               std::vector<std::string>& packages) {
  const size_t folderEnd = path.size();
  path += "\\*.*";
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(path.c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!SearchAdmits(data.dwFileAttributes, faDirectory | faArchive)) continue;
      if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0)
        continue;
      path.resize(folderEnd + 1);
      path += data.cFileName;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
          FloorScan(path, serveQueue, tally, packages);
        continue;
      }
      ++tally.files;
      if (IsPackageName(data.cFileName)) packages.push_back(path);
      if (serveQueue) ServeQueue();
    } while (FindNextFileA(h, &data));
    FindClose(h);
  }
  path.resize(folderEnd);
}

Tally Floor(const Tree& tree, bool serveQueue) {
  Tally tally;
  const WalkClock clock;
  std::vector<std::string> packages;
  std::string path = tree.root;
  FloorScan(path, serveQueue, tally, packages);
  clock.Stop(tally);
  for (const std::string& source : packages) {
    const std::string target = tree.target + "\\" + source.substr(source.rfind('\\') + 1);
    if (CopyFileReplacing(source, target) == 0) ++tally.copied;
  }
  return tally;
}

// --- what a user would otherwise type -----------------------------------------------

// Writes the batch file that copies every package of the tree with cmd's
// own loop; returns its path.
std::string WriteCopyLoop(const Tree& tree) {
  const std::string batch = tree.base + "\\copy-packages.bat";
  const std::string text = "@echo off\r\nfor /r \"" + tree.root +
                           "\" %%f in (*.bpl *.dpl) do copy /y \"%%f\" \"" + tree.target +
                           "\" >nul\r\n";
  WriteBytes(batch, text.data(), static_cast<DWORD>(text.size()));
  return batch;
}

Tally CmdLoop(const std::string& batch) {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  const std::string cmd = std::string(system) + "\\cmd.exe";
  std::string command = "cmd.exe /c \"" + batch + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  Tally tally;
  tally.files = tally.copied = -1;  // cmd does not say
  if (!CreateProcessA(cmd.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "run_bench: cannot start %s (error %lu)\n", cmd.c_str(), GetLastError());
    return tally;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return tally;
}

// --- the run --------------------------------------------------------------------

// What the run did, counted at the system seam it goes through.
struct RunCounts {
  static inline long files = 0;
  static inline long copied = 0;
  // The walk of the current run: its clock, and the search of its top
  // folder, the first opened and the last closed.
  static inline const WalkClock* clock = nullptr;
  static inline Tally* tally = nullptr;
  static inline HANDLE top = INVALID_HANDLE_VALUE;

  // Files met by the walk; the run's later look at the system directory
  // is no part of it.
  static void Count(const WIN32_FIND_DATAW& data) {
    if (clock && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        SearchAdmits(data.dwFileAttributes, faDirectory | faArchive))
      ++files;
  }
  static HANDLE WINAPI First(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    HANDLE h = FindFirstFileW(pattern, data);
    if (h != INVALID_HANDLE_VALUE) Count(*data);
    if (clock && top == INVALID_HANDLE_VALUE) top = h;
    return h;
  }
  static BOOL WINAPI Close(HANDLE h) {
    if (clock && h == top) {
      clock->Stop(*tally);
      clock = nullptr;
    }
    return FindClose(h);
  }
  static BOOL WINAPI Next(HANDLE h, LPWIN32_FIND_DATAW data) {
    if (!FindNextFileW(h, data)) return FALSE;
    Count(*data);
    return TRUE;
  }
  static BOOL WINAPI Copy(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    const BOOL ok = CopyFileA(from, to, failIfExists);
    if (ok) ++copied;
    return ok;
  }
};

// Opens both folders, as the user does on pages 1 and 2 before the run.
void PrepareRun(TForm1* form, const Tree& tree) {
  form->DirectoryListBox1->SetDirectory(tree.root);
  form->DirectoryListBox2->SetDirectory(tree.target);
  Application->ProcessMessages();
}

// When the current run showed its first message (the walk and the copying
// are over then); 0 before.
double firstMessageShown = 0;

Tally Run(TForm1* form) {
  RunCounts::files = RunCounts::copied = 0;
  const int paintsBefore = form->Label4->PaintCount();
  firstMessageShown = 0;
  Tally tally;
  const WalkClock clock;
  RunCounts::clock = &clock;
  RunCounts::tally = &tally;
  RunCounts::top = INVALID_HANDLE_VALUE;
  SendMessageA(form->Button4->Handle(), BM_CLICK, 0, 0);
  RunCounts::clock = nullptr;
  if (firstMessageShown > 0) tally.messagesSeconds = Seconds() - firstMessageShown;
  tally.files = RunCounts::files;
  tally.copied = RunCounts::copied;
  tally.paints = form->Label4->PaintCount() - paintsBefore;
  return tally;
}

// --- figures --------------------------------------------------------------------

struct Series {
  const char* name;
  std::vector<double> seconds;
  std::vector<double> cpu;
  std::vector<Tally> tallies;

  double Median() const { return ::Median(seconds); }
  // The count when every repetition agrees, otherwise -1.
  template <class F>
  long Agreed(F field) const {
    const long first = field(tallies.front());
    for (const Tally& t : tallies)
      if (field(t) != first) return -1;
    return first;
  }
};

void PrintSeries(const Series& s) {
  std::printf("%-22s %.3f s  (median of %zu:", s.name, s.Median(), s.seconds.size());
  for (double v : s.seconds) std::printf(" %.3f", v);
  std::printf(")  cpu %.3f s\n", ::Median(s.cpu));
}

// The walk and what follows it (the copying, and a run's two messages).
void PrintPhases(const Series& s) {
  std::vector<double> walk, walkCpu, rest, restCpu;
  for (size_t i = 0; i < s.tallies.size(); ++i) {
    walk.push_back(s.tallies[i].walkSeconds);
    walkCpu.push_back(s.tallies[i].walkCpu);
    rest.push_back(s.seconds[i] - s.tallies[i].walkSeconds);
    restCpu.push_back(s.cpu[i] - s.tallies[i].walkCpu);
  }
  std::printf("  %-20s walk %.3f s (cpu %.3f), after it %.3f s (cpu %.3f)\n", s.name,
              ::Median(walk), ::Median(walkCpu), ::Median(rest), ::Median(restCpu));
}

double MegaBytes(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

PROCESS_MEMORY_COUNTERS Memory() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options) || options.folders > options.files) {
    std::fprintf(stderr, "usage: run_bench [--files N] [--folders M] [--repeat R] [--only MEASURE]\n"
                         "       run_bench --tree DIR [--repeat R] [--only MEASURE]\n"
                         "  (MEASURE: floor, queue or run)\n"
                         "  (defaults: 100000 files in 10000 folders, 5 repetitions)\n");
    return 2;
  }

  const bool existing = !options.tree.empty();
  if (existing && GetFileAttributesA(options.tree.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "run_bench: no tree at %s\n", options.tree.c_str());
    return 2;
  }
  Progress(existing ? "counting the tree" : "building the tree");
  const Tree tree = existing ? ExistingTree(options.tree) : BuildTree(options);
  const std::string copyLoop = existing ? WriteCopyLoop(tree) : "";

  TApplication application;
  Application->Initialize();
  Application->CreateForm(Form1);
  TForm1* form = Form1;
  form->Show();
  Application->ProcessMessages();
  // Page 3, as the user sees it while the setup runs.
  SendMessageA(form->Button3->Handle(), BM_CLICK, 0, 0);
  SendMessageA(form->Button11->Handle(), BM_CLICK, 0, 0);
  Application->ProcessMessages();
  const SIZE_T idle = Memory().WorkingSetSize;

  Sys().FindFirstFile = RunCounts::First;
  Sys().FindNextFile = RunCounts::Next;
  Sys().FindClose = RunCounts::Close;
  Sys().CopyFile = RunCounts::Copy;
  // Each message is answered as soon as it is drawn, by a hook: no timer
  // looks for dialogs during the measures, and no answer waits for its tick.
  DialogAnswerer answerer(
      [](const SeenDialog&) {
        if (firstMessageShown == 0) firstMessageShown = Seconds();
      },
      DialogAnswerer::Finding::AtOnce);

  Series floor{"floor", {}, {}, {}}, queue{"floor + queue", {}, {}, {}}, run{"run", {}, {}, {}};
  Series again{"queue again", {}, {}, {}};
  Series cmd{"cmd loop", {}, {}, {}};
  std::vector<Series*> order = {&floor, &queue, &run, &again};
  if (!options.only.empty())
    order = {options.only == "floor" ? &floor : options.only == "queue" ? &queue : &run};
  // The cmd loop's passes come after all the others: the processes it starts
  // leave the Wine server and the file system busy for a while after they
  // end, and inside the rotation that would land on the program's measures.
  std::vector<std::vector<Series*>> passes;
  for (int i = 0; i < options.repeat; ++i) {
    // Each pass starts with the next measure, so none always comes first.
    std::vector<Series*> pass;
    for (size_t k = 0; k < order.size(); ++k)
      pass.push_back(order[(static_cast<size_t>(i) + k) % order.size()]);
    passes.push_back(pass);
  }
  if (existing && options.only.empty())
    for (int i = 0; i < options.repeat; ++i) passes.push_back({&cmd});
  for (size_t i = 0; i < passes.size(); ++i) {
    Progress(("pass " + std::to_string(i + 1) + " of " + std::to_string(passes.size())).c_str());
    for (Series* s : passes[i]) {
      CountFiles(tree.target, true);
      if (s == &run) PrepareRun(form, tree);
      const double start = Seconds(), startCpu = CpuSeconds();
      Tally tally = s == &run   ? Run(form)
                    : s == &cmd ? CmdLoop(copyLoop)
                                : Floor(tree, s != &floor);
      s->seconds.push_back(Seconds() - start);
      s->cpu.push_back(CpuSeconds() - startCpu);
      tally.held = CountFiles(tree.target, false);
      s->tallies.push_back(tally);
    }
  }
  const PROCESS_MEMORY_COUNTERS memory = Memory();

  if (!options.only.empty()) {
    PrintSeries(*order[0]);
    PrintPhases(*order[0]);
    std::fflush(stdout);
    SetCurrentDirectoryA(tree.base.c_str());
    SetCurrentDirectoryA("..");
    RemoveTree(tree.base);  // the system folder, and a made tree
    return 0;
  }

  // Every run ends with the two messages; anything else is a failed run.
  bool runsDone = answerer.Seen().size() == 2 * static_cast<size_t>(options.repeat);
  for (size_t i = 0; runsDone && i < answerer.Seen().size(); i += 2)
    runsDone = answerer.Seen()[i].text == "Setup done.";

  const auto files = [](const Tally& t) { return t.files; };
  const auto copied = [](const Tally& t) { return t.copied; };
  if (existing)
    std::printf("%-22s %ld files in %ld folders, %ld packages: %s\n", "tree", tree.files,
                tree.folders, tree.packages, tree.root.c_str());
  else
    std::printf("%-22s %ld files in %ld folders, %ld packages of %lu bytes\n", "tree", tree.files,
                tree.folders, tree.packages, static_cast<unsigned long>(kPackageSize));
  const auto held = [](const Tally& t) { return t.held; };
  // A count of each measure, by the measure's name; -1 where its repetitions disagree.
  const auto printCounts = [&](const char* label, auto field, bool withCmd) {
    std::printf("%-22s", label);
    const char* separator = " ";
    for (const Series* s : {&floor, &queue, &run, &again}) {
      std::printf("%s%s %ld", separator, s->name, s->Agreed(field));
      separator = ", ";
    }
    if (withCmd) std::printf(", %s %ld", cmd.name, cmd.Agreed(field));
    std::printf("\n");
  };
  printCounts("files visited", files, false);
  printCounts("packages copied", copied, false);
  printCounts("system folder holds", held, existing);
  for (const Series* s : order) PrintSeries(*s);
  if (existing) PrintSeries(cmd);
  for (const Series* s : {&floor, &queue, &run, &again}) PrintPhases(*s);
  std::printf("%-22s %.3f\n", "run / (floor + queue)", run.Median() / queue.Median());
  // The control: what the same loop measured twice gives, here and now.
  std::printf("%-22s %.3f\n", "again / (floor+queue)", again.Median() / queue.Median());
  std::printf("%-22s %.3f\n", "run / floor", run.Median() / floor.Median());
  if (existing) std::printf("%-22s %.3f\n", "run / cmd loop", run.Median() / cmd.Median());
  std::vector<int> paints;
  for (const Tally& t : run.tallies) paints.push_back(t.paints);
  std::printf("%-22s %d per run (median)\n", "Label4 paints", Median(paints));
  // The two final messages, from the first one shown to the run's end (each
  // answered by the hook as soon as it is drawn): the part of a run that no
  // floor has.
  std::vector<double> messages;
  for (const Tally& t : run.tallies) messages.push_back(t.messagesSeconds);
  std::printf("%-22s %.3f s per run (median)\n", "run's two messages", Median(messages));
  std::printf("%-22s %.1f MB\n", "idle working set", MegaBytes(idle));
  std::printf("%-22s %.1f MB (%.1f MB above idle)\n", "peak working set",
              MegaBytes(memory.PeakWorkingSetSize),
              MegaBytes(memory.PeakWorkingSetSize) - MegaBytes(idle));
  if (!runsDone) std::printf("run_bench: a run did not end with \"Setup done.\"\n");
  std::fflush(stdout);

  Progress(existing ? "removing the system folder" : "removing the tree");
  SetCurrentDirectoryA(tree.base.c_str());  // the folder lists may have entered the tree
  SetCurrentDirectoryA("..");
  RemoveTree(tree.base);  // an existing tree lies elsewhere and stays
  return runsDone ? 0 : 1;
}
