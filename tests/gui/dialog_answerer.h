// Answers the modal message dialogs that a run shows, as a user would press
// "OK": each one is read as soon as it is open, and its button pressed.
// Shared by the GUI tests and the run benchmark.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// A modal message dialog of the layer (or the system's message box) as the
// user saw it.
struct SeenDialog {
  std::string caption;
  std::string text;
  bool hasIcon;
  std::wstring wideText = {};             // the text as it is, for names outside the code page
  HWND textWindow = nullptr;              // the window that shows it, while the dialog is open
  std::vector<std::string> buttons = {};  // their captions, in order
};

// One at a time per thread; answering stops when it is destroyed.
class DialogAnswerer {
 public:
  enum class Finding {
    // A thread timer looks for an open dialog every 10 ms: finds any dialog,
    // the system's message box too.
    Polled,
    // A hook sees each dialog of the layer as it is activated and presses its
    // button once the dialog is drawn, with no timer left running: for
    // measures that must not pay for the looking or the waiting.
    AtOnce,
  };
  explicit DialogAnswerer(std::function<void(const SeenDialog&)> onShow = nullptr,
                          Finding finding = Finding::Polled);
  ~DialogAnswerer();
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  // `onShow` runs for each dialog while it is still open.
  void SetOnShow(std::function<void(const SeenDialog&)> onShow) { onShow_ = std::move(onShow); }
  // How a dialog is answered; by default its "OK" button is clicked, and a
  // question's second button (its "no").
  void SetAnswer(std::function<void(HWND dialog)> answer) { answer_ = std::move(answer); }
  // Answers each question by the button that `choose` names for it (a
  // message still gets "OK").
  void SetChoice(std::function<std::string(const SeenDialog&)> choose) {
    choose_ = std::move(choose);
  }
  const std::vector<SeenDialog>& Seen() const { return seen_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  static LRESULT CALLBACK Activated(int code, WPARAM wParam, LPARAM lParam);
  // Reads `dialog` and answers it, pressing "OK" through `press`.
  void Answer(HWND dialog, void (*press)(HWND ok));
  static DialogAnswerer* current_;
  UINT_PTR timer_ = 0;
  HHOOK hook_ = nullptr;
  HWND lastActivated_ = nullptr;
  std::function<void(const SeenDialog&)> onShow_;
  std::function<void(HWND dialog)> answer_;
  std::function<std::string(const SeenDialog&)> choose_;
  std::vector<SeenDialog> seen_;
};
