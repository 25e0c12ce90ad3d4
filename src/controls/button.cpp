/*
 * Wraps the system's push button so that mouse clicks and dialog keys both end in Click, which
 * calls OnClick if the button is enabled. Clicks come back from the parent window as BN_CLICKED.
 */
#include "controls/button.h"

namespace {

bool AnyModifierDown() {
  return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

bool ButtonHasFocus() {
  return dynamic_cast<TButton*>(TControl::FromHandle(GetFocus())) != nullptr;
}

}  // namespace

TButton::TButton(TControl* parent, const std::string& caption, ButtonRole role)
    : TControl(parent),
      default_(role == ButtonRole::Default || role == ButtonRole::DefaultAndCancel),
      cancel_(role == ButtonRole::Cancel || role == ButtonRole::DefaultAndCancel) {
  TabStop = true;
  CreateStandard("BUTTON", WS_VISIBLE | WS_TABSTOP | (default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                 0, caption);
}

void TButton::Click() {
  if (Enabled() && OnClick) OnClick(this);
}

bool TButton::HandleDialogKey(WPARAM key) {
  if (AnyModifierDown() || !CanFocus()) return false;
  bool pressed = false;
  // A focused button takes Enter ahead of the default one: with the focus on a Cancel button,
  // Enter presses Cancel. The default button answers only while the focus is on something other
  // than a TButton.
  if (key == VK_RETURN) pressed = Focused() || (default_ && !ButtonHasFocus());
  else if (key == VK_ESCAPE) pressed = cancel_;
  if (pressed) Click();
  return pressed;
}

bool TButton::HandleNotification(UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return false;
  Click();
  result = 0;
  return true;
}
