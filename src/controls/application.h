// The application object: the program's title, its hidden owner window (the
// task-bar entry), the message loop and the default exception display.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "controls/control.h"

class TForm;

class TApplication : public TControl {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();

  // Creates a form of class T; the first form created is the main form.
  template <class T>
  void CreateForm(T*& ref) {
    ref = new T();
    forms_.push_back(ref);
    if (!mainForm_) mainForm_ = ref;
  }

  // Shows the main form and handles messages until told to terminate.
  void Run();
  // Handles every message waiting in the thread's queue, then returns.
  void ProcessMessages();
  // Handles one message, waiting for one if none is there.
  void HandleMessage();
  // Handles messages as they come for `milliseconds`, then returns.
  void HandleMessagesFor(DWORD milliseconds);
  void Terminate();
  bool Terminated() const { return terminated_; }

  const std::string& Title() const { return title_; }
  const std::string& ExeName() const { return exeName_; }
  TForm* MainForm() const { return mainForm_; }

  // The form that last took the focus; a modal dialog holds this role while
  // it is shown and hands it back before the focus returns.
  TForm* FocusedForm() const { return focusedForm_; }
  void SetFocusedForm(TForm* form) { focusedForm_ = form; }

  // The default exception display.
  void ShowException(const std::exception& e);

  // The message dialog, kept hidden between messages and destroyed with the
  // application, before the forms: empty until the first message.
  std::unique_ptr<TForm>& MessageForm() { return messageForm_; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  bool ProcessMessage();
  bool IsKeyMsg(const MSG& msg);

  std::string exeName_;
  std::string title_;
  std::vector<TForm*> forms_;
  std::unique_ptr<TForm> messageForm_;
  TForm* mainForm_ = nullptr;
  TForm* focusedForm_ = nullptr;
  bool terminated_ = false;
};

extern TApplication* Application;

// Disables every other visible, enabled top-level window of the thread for as
// long as it lives, then enables them again and reactivates the window that
// was active before: what makes a dialog modal for the whole program.
class TaskWindowsDisabled {
 public:
  TaskWindowsDisabled();
  ~TaskWindowsDisabled();
  TaskWindowsDisabled(const TaskWindowsDisabled&) = delete;
  TaskWindowsDisabled& operator=(const TaskWindowsDisabled&) = delete;

 private:
  std::vector<HWND> disabled_;
  HWND active_;
};
