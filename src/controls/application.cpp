/*
 * Runs the message loop, owns the forms and shows exceptions. Run displays the main form and then
 * takes messages one at a time through ProcessMessage, which offers a key press to the form as a
 * dialog key before dispatching it normally. Terminate or a WM_QUIT sets the flag that ends the
 * loop. While an exception is on display, a TaskWindowsDisabled object keeps the thread's other
 * windows from taking input.
 */
#include "controls/application.h"

#include "base/exceptions.h"
#include "base/strutils.h"
#include "controls/form.h"
#include "files/sysapi.h"

TApplication* Application = nullptr;

namespace {

const char kAppClass[] = "TApplication";

std::string ModuleFileName() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = Sys().GetModuleFileName(nullptr, &path[0], static_cast<DWORD>(path.size()));
    // A count that fills the buffer is taken as a path cut short, so the buffer doubles, from 260
    // to 520 and so on, and the call is repeated. A count of 0 gives an empty path.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

TApplication::TApplication() : TControl(nullptr) {
  // Set before the window is created, because WindowProc reports a handler's exception through
  // this pointer.
  Application = this;
  // Entering a drive without a medium fails with an error instead of asking
  // for a disk in a box of the system's.
  SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS);
  exeName_ = ModuleFileName();
  title_ = TitleFromExeName(exeName_);
  RegisterOwnClass(kAppClass, nullptr, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)));
  // The hidden owner of every form: its caption is the task-bar text.
  CreateOwn(kAppClass, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS, 0,
            title_, nullptr);
}

TApplication::~TApplication() {
  // The message form goes first, then the forms from newest to oldest, so the main form is deleted
  // last.
  messageForm_.reset();
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) delete *it;
  forms_.clear();
  MSG msg;
  // Takes out a WM_QUIT still in the queue, such as the one Terminate posts, which would otherwise
  // end the next message loop on this thread.
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::Run() {
  if (mainForm_) {
    // A visible owner window of no size stands for the program on the task bar.
    const RECT r = mainForm_->Bounds();
    SetWindowPos(Handle(), nullptr, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    mainForm_->Show();
  }
  while (!terminated_) HandleMessage();
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

void TApplication::HandleMessage() {
  if (!ProcessMessage()) WaitMessage();
}

void TApplication::HandleMessagesFor(DWORD milliseconds) {
  const DWORD start = Sys().GetTickCount();
  for (;;) {
    ProcessMessages();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32. Waiting messages are handled once even for a duration of 0.
    const DWORD waited = Sys().GetTickCount() - start;
    if (waited >= milliseconds) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - waited, QS_ALLINPUT);
  }
}

bool TApplication::ProcessMessage() {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  if (!IsKeyMsg(msg)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

// True means that the key is used up: the message is neither translated nor dispatched, so no
// WM_CHAR follows.
bool TApplication::IsKeyMsg(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  TControl* control = nullptr;
  // The key may be meant for an inner window that is no TControl, so the nearest control above it
  // decides.
  for (HWND h = msg.hwnd; h && !control; h = GetParent(h)) control = FromHandle(h);
  if (!control || control->WantsKey(msg.wParam)) return false;
  TForm* form = control->Form();
  if (!form) return false;
  try {
    return form->DialogKey(msg.wParam);
  } catch (const std::exception& e) {
    // This runs outside WindowProc, so its handler cannot catch the exception. The key counts as
    // used.
    ShowException(e);
    return true;
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  // The system's own modal loops do not see the flag, but they do end on WM_QUIT.
  PostQuitMessage(0);
}

void TApplication::ShowException(const std::exception& e) {
  // The box is owned by the hidden application window and would by itself disable only that one;
  // this object blocks the forms until the function returns.
  TaskWindowsDisabled modal;
  if (const auto* wide = dynamic_cast<const EWideMessage*>(&e)) {
    std::wstring text = wide->WideMessage(), title(title_.size() + 1, L'\0');
    // The same final-period rule as for any message.
    if (!text.empty() && text.back() > L'.') text += L'.';
    const int n = MultiByteToWideChar(CP_ACP, 0, title_.c_str(), -1, &title[0],
                                      static_cast<int>(title.size()));
    title.resize(n > 0 ? static_cast<size_t>(n) - 1 : 0);
    MessageBoxW(Handle(), text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  MessageBoxA(Handle(), ExceptionDisplayText(e.what()).c_str(), title_.c_str(),
              MB_OK | MB_ICONERROR);
}

LRESULT TApplication::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETFOCUS:
      // Chosen from the task bar: pass the focus on to the form that had it.
      if (focusedForm_ && IsWindowEnabled(focusedForm_->Handle()))
        SetActiveWindow(focusedForm_->Handle());
      return 0;
    case WM_CLOSE:
      // The default handling would destroy the owner window, so the request is passed to the main
      // form instead.
      if (mainForm_) mainForm_->Close();
      return 0;
    default:
      return Default(msg, wParam, lParam);
  }
}

TaskWindowsDisabled::TaskWindowsDisabled() : active_(GetActiveWindow()) {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM self) CALLBACK -> BOOL {
        // Only windows disabled here are recorded, so one that was already disabled stays so
        // afterwards, and nested objects undo just their own work.
        if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) && hwnd != Application->Handle()) {
          reinterpret_cast<TaskWindowsDisabled*>(self)->disabled_.push_back(hwnd);
          EnableWindow(hwnd, FALSE);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(this));
}

TaskWindowsDisabled::~TaskWindowsDisabled() {
  // Windows destroyed in the meantime are skipped. Enabling comes before activation, so that the
  // earlier window can take input again when it becomes active.
  for (HWND hwnd : disabled_)
    if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
  if (active_ && IsWindow(active_)) SetActiveWindow(active_);
}
