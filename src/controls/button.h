// A push button. Default is pressed by Enter, Cancel by Escape.
#pragma once

#include "controls/control.h"

// Which of the dialog keys press a button besides a click: Enter the default
// one, Escape the cancel one.
enum class ButtonRole { Plain, Default, Cancel, DefaultAndCancel };

class TButton : public TControl {
 public:
  TButton(TControl* parent, const std::string& caption, ButtonRole role = ButtonRole::Plain);

  bool Default() const { return default_; }
  bool Cancel() const { return cancel_; }
  TNotifyEvent OnClick;

  // Presses the button, as a click does; a disabled button ignores it.
  void Click();

  bool HandleDialogKey(WPARAM key) override;

 protected:
  bool HandleNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  bool default_;
  bool cancel_;
};
