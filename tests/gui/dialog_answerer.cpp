#include "dialog_answerer.h"

#include <cstdio>

#include "wizard/umain.h"

DialogAnswerer* DialogAnswerer::current_ = nullptr;

namespace {

std::string WindowText(HWND hwnd) {
  char buffer[4096] = {};
  GetWindowTextA(hwnd, buffer, sizeof(buffer));
  return buffer;
}

std::string ClassOf(HWND hwnd) {
  char buffer[64] = {};
  GetClassNameA(hwnd, buffer, sizeof(buffer));
  return buffer;
}

}  // namespace

DialogAnswerer::DialogAnswerer(std::function<void(const SeenDialog&)> onShow, Finding finding)
    : onShow_(std::move(onShow)) {
  current_ = this;
  if (finding == Finding::AtOnce)
    hook_ = SetWindowsHookExA(WH_CBT, Activated, nullptr, GetCurrentThreadId());
  else
    timer_ = SetTimer(nullptr, 0, 10, Tick);
}

DialogAnswerer::~DialogAnswerer() {
  if (timer_) KillTimer(nullptr, timer_);
  if (hook_) UnhookWindowsHookEx(hook_);
  if (current_ == this) current_ = nullptr;
}

// A dialog is activated while it is being shown, before it is drawn: the
// press is posted, so the dialog's loop takes it once the showing (which
// draws the dialog) is over.
LRESULT CALLBACK DialogAnswerer::Activated(int code, WPARAM wParam, LPARAM lParam) {
  DialogAnswerer* self = current_;
  const HWND hwnd = reinterpret_cast<HWND>(wParam);
  // Once per showing of a dialog, however often it is activated while shown:
  // the layer shows its messages one after another in one dialog, and the
  // form below is activated in between.
  if (code == HCBT_ACTIVATE && self) {
    if (ClassOf(hwnd) != "TForm" || (Form1 && hwnd == Form1->Handle())) {
      self->lastActivated_ = nullptr;
    } else if (hwnd != self->lastActivated_) {
      self->lastActivated_ = hwnd;
      self->Answer(hwnd, [](HWND ok) { PostMessageA(ok, BM_CLICK, 0, 0); });
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK DialogAnswerer::Tick(HWND, UINT, UINT_PTR, DWORD) {
  DialogAnswerer* self = current_;
  if (!self) return;
  struct Found {
    HWND dialog = nullptr;
  } found;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM p) CALLBACK -> BOOL {
        const std::string cls = ClassOf(hwnd);
        // The layer's message dialogs, and the system's message box.
        if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) && (cls == "TForm" || cls == "#32770") &&
            (!Form1 || hwnd != Form1->Handle())) {
          reinterpret_cast<Found*>(p)->dialog = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  if (found.dialog) self->Answer(found.dialog, [](HWND ok) { SendMessageA(ok, BM_CLICK, 0, 0); });
}

void DialogAnswerer::Answer(HWND dialog, void (*press)(HWND ok)) {
  SeenDialog seen{WindowText(dialog), "", false};
  std::vector<HWND> buttons;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // What the dialog shows: a control it hides for this message is no part of it.
    if (!(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE)) continue;
    const std::string cls = ClassOf(child);
    if (cls == "Button") {
      buttons.push_back(child);
      seen.buttons.push_back(WindowText(child));
    }
    if (cls == "Static") {
      if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        seen.hasIcon = true;
      else {
        seen.text = WindowText(child);
        wchar_t wide[4096] = {};
        GetWindowTextW(child, wide, 4096);
        seen.wideText = wide;
        seen.textWindow = child;
      }
    }
  }
  seen_.push_back(seen);
  if (onShow_) onShow_(seen);
  if (answer_) {
    answer_(dialog);
    return;
  }
  if (buttons.empty()) return;
  std::string choice = "OK";
  if (buttons.size() > 1) choice = choose_ ? choose_(seen) : seen.buttons.back();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (seen.buttons[i] == choice) {
      press(buttons[i]);
      return;
    }
  // What the test meant cannot be pressed: the one that changes nothing is.
  std::fprintf(stderr, "dialog answerer: no button \"%s\" in \"%s\"\n", choice.c_str(),
               seen.caption.c_str());
  press(buttons.back());
}
