// A top-level dialog window: fixed dialog border, caption and close box only,
// centred on the screen, with the dialog keys Enter, Escape and Tab.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "controls/control.h"

class TButton;

class TForm : public TControl {
 public:
  TForm();
  ~TForm() override;

  // Creates a control owned by this form, as a child of `parent`.
  template <class T, class... Args>
  T* Make(TControl* parent, Args&&... args) {
    auto control = std::make_unique<T>(parent, std::forward<Args>(args)...);
    T* raw = control.get();
    components_.push_back(std::move(control));
    return raw;
  }

  // Sets the client area in layout pixels, scaled to the display.
  void SetDesignClientSize(int width, int height);
  int Scale(int value) const;
  HFONT Font() const { return font_; }
  HFONT BoldFont() const { return boldFont_; }

  void Show();
  // Asks the form to close; closing the main form terminates the application.
  void Close();

  TNotifyEvent OnActivate;

  // Offers a key that the focused control did not take to the form's
  // buttons and focus order. Returns true when the key was used up.
  bool DialogKey(WPARAM key);

  // Moves the focus to the next (or previous) control that can take it.
  void SelectNext(bool forward);
  // Gives the focus to the form itself: no control has it.
  void FocusSelf();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Gives the form its outer size and centres it on the screen in one move;
  // showing it then leaves it there.
  void SetCenteredSize(int width, int height);
  // A key that the form itself answers, before the dialog keys (Ctrl is
  // held when GetKeyState says so). Returns true when the key was used up.
  virtual bool Shortcut(WPARAM) { return false; }

 private:
  TControl* FocusedControl();
  void Activated();

  std::vector<std::unique_ptr<TControl>> components_;
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
  int textHeight_ = 13;
  bool shown_ = false;
  TControl* lastFocus_ = nullptr;
  bool focusRestored_ = false;
};
