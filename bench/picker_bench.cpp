// The folder pickers and the start-up against what the platform costs. On
// folders of many subfolders that bench/make-folders.sh laid out, measures,
// each against its floor, alternating and repeated:
//
//   open N           a key press that opens a folder of N subfolders in the
//                    dialog's folder list, until the list is filled and drawn;
//   floor N          FindFirstFile/FindNextFile over that folder, keeping the
//                    folders the list keeps, and the sort of their names;
//   start-up         setup.exe started with a small current directory, until
//                    it first waits for input (the wizard shown and drawn);
//   minimal dialog   the same for a dialog program that does nothing else,
//                    built with the same toolchain, manifest and controls;
//   start-up, big    setup.exe started in the folder of the most subfolders;
//                    its floor is the minimal dialog and one floor listing of
//                    that folder.
//
// and prints the medians with every single time, their ratios, and what the
// lists showed, for a check that the figures belong to the folders made.
//
// Usage: picker_bench --folders DIR [--repeat R]
// DIR holds open\nN (N subfolders each) and start\small.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/application.h"
#include "controls/itemlist.h"
#include "files/dirrules.h"
#include "files/filesearch.h"
#include "timing.h"
#include "wizard/umain.h"

namespace {

struct Options {
  std::string folders;
  int repeat = 5;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--folders") == 0) {
      options.folders = argv[i + 1];
    } else if (std::strcmp(argv[i], "--repeat") == 0) {
      options.repeat = std::atoi(argv[i + 1]);
      if (options.repeat < 1) return false;
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !options.folders.empty();
}

void Progress(const std::string& text) {
  std::fprintf(stderr, "picker_bench: %s\n", text.c_str());
  std::fflush(stderr);
}

std::string Beside(const char* name) {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string own(path, n);
  return own.substr(0, own.rfind('\\') + 1) + name;
}

// --- the folders --------------------------------------------------------------

// DIR\open\nN holds N subfolders, DIR\start\small none: the start folder of
// the small start-up, whose page 1 then shows DIR\start.
struct Folders {
  std::string open, smallStart;
  std::vector<long> sizes;         // ascending
  std::vector<std::string> sized;  // the folder of each size
  std::string largest;             // the one with the most subfolders
  long largestSize = 0;
};

Folders FindFolders(std::string base) {
  char full[MAX_PATH];
  if (GetFullPathNameA(base.c_str(), MAX_PATH, full, nullptr)) base = full;
  if (!base.empty() && base.back() == '\\') base.pop_back();
  Folders f;
  f.open = base + "\\open";
  f.smallStart = base + "\\start\\small";
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((f.open + "\\n*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const long n = std::strtol(data.cFileName + 1, nullptr, 10);
      if (n > 0 && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) f.sizes.push_back(n);
    } while (FindNextFileA(h, &data));
    FindClose(h);
  }
  std::sort(f.sizes.begin(), f.sizes.end());
  for (long n : f.sizes) f.sized.push_back(f.open + "\\n" + std::to_string(n));
  if (!f.sizes.empty()) {
    f.largestSize = f.sizes.back();
    f.largest = f.sized.back();
  }
  return f;
}

// --- the measures ---------------------------------------------------------------

// The floor of a listing: the subfolders a folder list keeps, sorted as it
// sorts them. Returns how many.
long FloorListing(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "\\*.*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          SearchAdmits(data.dwFileAttributes, faDirectory) && std::strcmp(data.cFileName, ".") &&
          std::strcmp(data.cFileName, ".."))
        names.push_back(data.cFileName);
    } while (FindNextFileA(h, &data));
    FindClose(h);
  }
  std::sort(names.begin(), names.end(), FolderNameLess);
  return static_cast<long>(names.size());
}

// The subfolder entries a list shows: those after its own, highlighted entry.
long SubfolderEntries(HWND list) {
  const ListBoxView view(list);
  return view.Count() - view.Selected() - 1;
}

// Opens `folder` (an entry of DIR\open) in page 1's list by Enter, as a
// user does, and returns the seconds until the list is filled and drawn.
double OpenByKey(TForm1* form, const Folders& f, const std::string& folder, long& listed) {
  TDirectoryListBox* list = form->DirectoryListBox1;
  list->SetDirectory(f.open);
  Application->ProcessMessages();
  const ListBoxView view(list->Handle());
  const std::string name = folder.substr(folder.rfind('\\') + 1);
  for (int i = 0, n = view.Count(); i < n; ++i)
    if (view.Text(i) == name) SendMessageA(list->Handle(), LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  list->SetFocus();
  Application->ProcessMessages();

  const double start = Seconds();
  PostMessageA(list->Handle(), WM_KEYDOWN, VK_RETURN, 1);
  PostMessageA(list->Handle(), WM_KEYUP, VK_RETURN, 0xC0000001);
  Application->ProcessMessages();
  UpdateWindow(list->Handle());
  const double seconds = Seconds() - start;
  listed = list->Directory() == folder ? SubfolderEntries(list->Handle()) : -1;
  return seconds;
}

// What a started program shows: its visible top-level window, and for
// setup.exe page 1's folder list.
struct Shown {
  HWND window = nullptr;
  HWND list = nullptr;
};

BOOL CALLBACK FindListBox(HWND child, LPARAM lParam) {
  auto* shown = reinterpret_cast<Shown*>(lParam);
  char cls[32] = {};
  GetClassNameA(child, cls, sizeof(cls));
  if (lstrcmpiA(cls, "ListBox") == 0 && IsWindowVisible(child)) {
    shown->list = child;
    return FALSE;
  }
  return TRUE;
}

struct WindowSearch {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<WindowSearch*>(lParam);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  RECT r;
  if (process == search->process && IsWindowVisible(window) && GetWindowRect(window, &r) &&
      r.right - r.left > 50) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The highlighted entry of another process's list box: read as UTF-16,
// which the system carries across processes.
std::string RemoteSelectedText(HWND list) {
  const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (index < 0 || length < 0) return "";
  std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&wide[0]));
  char text[MAX_PATH] = {};
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text, sizeof(text), nullptr, nullptr);
  return text;
}

struct Started {
  double seconds = -1;   // until the program first waits for input; -1: it never did
  std::string page1;     // the highlighted entry of its visible folder list
  long subfolders = -1;  // the entries below it
  bool windowShown = false;
};

// Starts `exe` in `directory` and times it to its first wait for input.
Started StartUntilIdle(const std::string& exe, const std::string& directory, bool readList) {
  Started result;
  std::string command = "\"" + exe + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  const double start = Seconds();
  if (!CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                      directory.c_str(), &si, &pi)) {
    std::fprintf(stderr, "picker_bench: cannot start %s (error %lu)\n", exe.c_str(),
                 GetLastError());
    return result;
  }
  if (WaitForInputIdle(pi.hProcess, 60000) == 0) result.seconds = Seconds() - start;
  WindowSearch search = {pi.dwProcessId, nullptr};
  EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
  result.windowShown = search.found != nullptr;
  if (readList && search.found) {
    Shown shown;
    EnumChildWindows(search.found, FindListBox, reinterpret_cast<LPARAM>(&shown));
    if (shown.list) {
      result.page1 = RemoteSelectedText(shown.list);
      result.subfolders = SubfolderEntries(shown.list);
    }
  }
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return result;
}

// --- figures --------------------------------------------------------------------

struct Series {
  std::string name;
  std::vector<double> seconds;
  std::vector<long> counts;  // what each repetition listed or showed

  double Median() const { return ::Median(seconds); }
  // The count when every repetition agrees, otherwise -1.
  long Agreed() const {
    for (long c : counts)
      if (c != counts.front()) return -1;
    return counts.empty() ? -1 : counts.front();
  }
};

void PrintSeries(const Series& s) {
  std::printf("%-26s %.3f s  (median of %zu:", s.name.c_str(), s.Median(), s.seconds.size());
  for (double v : s.seconds) std::printf(" %.3f", v);
  std::printf(")\n");
}

void PrintRatio(const std::string& name, double ratio) {
  std::printf("%-26s %.2f\n", name.c_str(), ratio);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: picker_bench --folders DIR [--repeat R]\n"
                         "  (DIR as bench/make-folders.sh lays it out; 5 repetitions by default)\n");
    return 2;
  }
  const std::string setupExe = Beside("setup.exe"), minimalExe = Beside("min_dialog.exe");

  const Folders f = FindFolders(options.folders);
  if (f.sizes.empty() || GetFileAttributesA(f.smallStart.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "picker_bench: no open\\nN or start\\small in %s\n",
                 options.folders.c_str());
    return 2;
  }
  bool ok = true;

  // Opening folders in the dialog's list, each against its floor.
  {
    TApplication application;
    Application->Initialize();
    Application->CreateForm(Form1);
    TForm1* form = Form1;
    form->Show();
    Application->ProcessMessages();

    std::vector<Series> opens, floors;
    for (long n : f.sizes) {
      opens.push_back({"open " + std::to_string(n), {}, {}});
      floors.push_back({"floor " + std::to_string(n), {}, {}});
    }
    for (int i = 0; i < options.repeat; ++i) {
      Progress("opening, pass " + std::to_string(i + 1) + " of " + std::to_string(options.repeat));
      for (size_t k = 0; k < f.sizes.size(); ++k) {
        // Each pass starts with the other measure, so neither always comes first.
        for (int m = 0; m < 2; ++m) {
          long listed = 0;
          if ((i + m) % 2 == 0) {
            opens[k].seconds.push_back(OpenByKey(form, f, f.sized[k], listed));
            opens[k].counts.push_back(listed);
          } else {
            const double start = Seconds();
            listed = FloorListing(f.sized[k]);
            floors[k].seconds.push_back(Seconds() - start);
            floors[k].counts.push_back(listed);
          }
        }
      }
    }
    std::printf("%-26s", "subfolders");
    for (long n : f.sizes) std::printf(" %ld", n);
    std::printf("\n");
    for (size_t k = 0; k < f.sizes.size(); ++k) {
      const std::string n = std::to_string(f.sizes[k]);
      std::printf("%-26s list %ld, floor %ld\n", ("listed " + n).c_str(), opens[k].Agreed(),
                  floors[k].Agreed());
      PrintSeries(opens[k]);
      PrintSeries(floors[k]);
      PrintRatio("open / floor " + n, opens[k].Median() / floors[k].Median());
      ok = ok && opens[k].Agreed() == f.sizes[k] && floors[k].Agreed() == f.sizes[k];
    }
    std::fflush(stdout);
  }

  // Start-up, each program in a process of its own.
  Series setup{"start-up", {}, {}}, minimal{"minimal dialog", {}, {}};
  Series big{"start-up, cwd " + std::to_string(f.largestSize), {}, {}};
  Series listing{"floor listing " + std::to_string(f.largestSize), {}, {}};
  std::string smallPage1, bigPage1;
  Series* order[] = {&setup, &minimal, &big, &listing};
  for (int i = 0; i < options.repeat; ++i) {
    Progress("start-up, pass " + std::to_string(i + 1) + " of " + std::to_string(options.repeat));
    for (int k = 0; k < 4; ++k) {
      Series* s = order[(i + k) % 4];
      if (s == &listing) {
        const double start = Seconds();
        const long listed = FloorListing(f.largest);
        s->seconds.push_back(Seconds() - start);
        s->counts.push_back(listed);
        continue;
      }
      const bool isSetup = s != &minimal;
      const Started started =
          StartUntilIdle(isSetup ? setupExe : minimalExe, s == &big ? f.largest : f.smallStart,
                         isSetup);
      if (started.seconds < 0 || !started.windowShown) {
        std::fprintf(stderr, "picker_bench: %s did not come to idle with its window shown\n",
                     s->name.c_str());
        ok = false;
      }
      s->seconds.push_back(started.seconds);
      s->counts.push_back(started.subfolders);
      if (s == &setup) smallPage1 = started.page1;
      if (s == &big) bigPage1 = started.page1;
    }
  }
  std::printf("%-26s %s, %ld subfolders\n", "start-up page 1", smallPage1.c_str(), setup.Agreed());
  std::printf("%-26s %s, %ld subfolders\n", ("start-up, cwd " + std::to_string(f.largestSize) +
                                             " page 1").c_str(),
              bigPage1.c_str(), big.Agreed());
  for (const Series* s : {&setup, &minimal, &big, &listing}) PrintSeries(*s);
  PrintRatio("start-up / minimal", setup.Median() / minimal.Median());
  PrintRatio("cwd / (minimal + listing)", big.Median() / (minimal.Median() + listing.Median()));
  std::fflush(stdout);
  return ok ? 0 : 1;
}
