#include "dialog_answerer.h"

#include "umain.h"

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

DialogAnswerer::DialogAnswerer(std::function<void(const SeenDialog&)> onShow)
    : onShow_(std::move(onShow)) {
  current_ = this;
  timer_ = SetTimer(nullptr, 0, 10, Tick);
}

DialogAnswerer::~DialogAnswerer() {
  if (timer_) KillTimer(nullptr, timer_);
  if (current_ == this) current_ = nullptr;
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
  if (!found.dialog) return;
  SeenDialog seen{WindowText(found.dialog), "", false};
  HWND ok = nullptr;
  for (HWND child = GetWindow(found.dialog, GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const std::string cls = ClassOf(child);
    if (cls == "Button" && WindowText(child) == "OK") ok = child;
    if (cls == "Static") {
      if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) seen.hasIcon = true;
      else {
        seen.text = WindowText(child);
        wchar_t wide[4096] = {};
        GetWindowTextW(child, wide, 4096);
        seen.wideText = wide;
      }
    }
  }
  self->seen_.push_back(seen);
  if (self->onShow_) self->onShow_(seen);
  if (self->answer_) self->answer_(found.dialog);
  else if (ok) SendMessageA(ok, BM_CLICK, 0, 0);
}
