// Reads a running program's window from outside, as a screen reader does,
// and prints one line per window in UTF-8: class, text and state, with the
// items of lists, drive selectors and tab strips. The end-to-end test checks
// these lines.
//
// Usage: windump.exe "Window title"
//        windump.exe "Window title" --item N I
//          prints the screen point "x y" at the middle of item I of the N-th
//          list box (counted from 0 in the order of the dump), for a click.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

HWND focus = nullptr;
HANDLE process = nullptr;

std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof(name));
  return name;
}

// Texts are read as the windows hold them, wide, and printed as they are.
std::string Utf8(const wchar_t* wide) {
  char text[4096] = {};
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof(text), nullptr, nullptr);
  return text;
}

std::string TextOf(HWND hwnd) {
  wchar_t text[1024] = {};
  GetWindowTextW(hwnd, text, 1024);
  return Utf8(text);
}

std::string ListItem(HWND hwnd, UINT lenMsg, UINT getMsg, LRESULT index) {
  const LRESULT n = SendMessageW(hwnd, lenMsg, static_cast<WPARAM>(index), 0);
  if (n < 0) return "";
  std::wstring wide(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(hwnd, getMsg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&wide[0]));
  return Utf8(wide.c_str());
}

// Tab texts live in the other process: read them through memory there.
std::string TabText(HWND hwnd, int index) {
  struct Remote {
    TCITEMA item;
    char text[128];
  };
  auto* remote = static_cast<Remote*>(
      VirtualAllocEx(process, nullptr, sizeof(Remote), MEM_COMMIT, PAGE_READWRITE));
  if (!remote) return "?";
  Remote local = {};
  local.item.mask = TCIF_TEXT;
  local.item.pszText = remote->text;
  local.item.cchTextMax = sizeof(local.text);
  WriteProcessMemory(process, remote, &local, sizeof(local), nullptr);
  SendMessageA(hwnd, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote));
  ReadProcessMemory(process, remote, &local, sizeof(local), nullptr);
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  local.text[sizeof(local.text) - 1] = '\0';
  return local.text;
}

void Print(HWND hwnd, int depth) {
  const std::string cls = ClassOf(hwnd);
  std::printf("%*s%s \"%s\"", depth * 2, "", cls.c_str(), TextOf(hwnd).c_str());
  if (IsWindowVisible(hwnd)) std::printf(" visible");
  if (!IsWindowEnabled(hwnd)) std::printf(" disabled");
  if (hwnd == focus) std::printf(" focused");
  if (cls == "ListBox") {
    const LRESULT n = SendMessageA(hwnd, LB_GETCOUNT, 0, 0);
    const LRESULT sel = SendMessageA(hwnd, LB_GETCURSEL, 0, 0);
    std::printf(" selected=\"%s\" items=[", ListItem(hwnd, LB_GETTEXTLEN, LB_GETTEXT, sel).c_str());
    for (LRESULT i = 0; i < n; ++i)
      std::printf("%s\"%s\"", i ? "," : "", ListItem(hwnd, LB_GETTEXTLEN, LB_GETTEXT, i).c_str());
    std::printf("]");
  } else if (cls == "ComboBox") {
    const LRESULT sel = SendMessageA(hwnd, CB_GETCURSEL, 0, 0);
    const LRESULT n = SendMessageA(hwnd, CB_GETCOUNT, 0, 0);
    std::printf(" selected=\"%s\" items=[",
                ListItem(hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, sel).c_str());
    for (LRESULT i = 0; i < n; ++i)
      std::printf("%s\"%s\"", i ? "," : "", ListItem(hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, i).c_str());
    std::printf("]");
  } else if (cls == "SysTabControl32") {
    const int n = static_cast<int>(SendMessageA(hwnd, TCM_GETITEMCOUNT, 0, 0));
    std::printf(" selected=%d tabs=[", static_cast<int>(SendMessageA(hwnd, TCM_GETCURSEL, 0, 0)));
    for (int i = 0; i < n; ++i) std::printf("%s\"%s\"", i ? "," : "", TabText(hwnd, i).c_str());
    std::printf("]");
  }
  std::printf("\n");
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    Print(child, depth + 1);
}

// The N-th list box below `hwnd`, depth first as the dump lists them.
HWND NthListBox(HWND hwnd, int& n) {
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == "ListBox" && n-- == 0) return child;
    if (HWND found = NthListBox(child, n)) return found;
  }
  return nullptr;
}

int PrintItemPoint(HWND window, int n, int item) {
  HWND list = NthListBox(window, n);
  RECT r;
  if (!list || SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(item),
                            reinterpret_cast<LPARAM>(&r)) == LB_ERR) {
    std::fprintf(stderr, "no such list item\n");
    return 1;
  }
  POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  RECT client;
  GetClientRect(list, &client);
  if (!PtInRect(&client, p)) {
    std::fprintf(stderr, "list item out of view\n");
    return 1;
  }
  ClientToScreen(list, &p);
  std::printf("%ld %ld\n", p.x, p.y);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 5 && std::string(argv[2]) == "--item")) {
    std::fprintf(stderr, "usage: windump.exe \"Window title\" [--item N I]\n");
    return 2;
  }
  HWND window = FindWindowA(nullptr, argv[1]);
  if (!window) {
    std::fprintf(stderr, "no window \"%s\"\n", argv[1]);
    return 1;
  }
  if (argc == 5) return PrintItemPoint(window, std::atoi(argv[3]), std::atoi(argv[4]));
  DWORD pid = 0;
  const DWORD thread = GetWindowThreadProcessId(window, &pid);
  process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  if (GetGUIThreadInfo(thread, &info)) focus = info.hwndFocus;
  Print(window, 0);
  std::fflush(stdout);
  return 0;
}
