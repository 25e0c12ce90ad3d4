// The control base: every control is a real window. One static window
// procedure finds the object of a window and forwards each message to the
// object's HandleMessage; standard-class windows are subclassed into it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// Events. A TNotifyEvent is a callback that a control calls with itself as
// the sender, on the user-interface thread, while it handles the window
// message that caused the event (a click, a key, a selection), and after its
// own state has changed: a button's OnClick once it is pressed, a folder
// list's OnChange once its new folder is listed.
//
// Re-entry: a handler may pump messages (TApplication::ProcessMessages, or a
// modal message dialog), and then any control, the one that raised the event
// included, may raise further events before the handler returns. A long
// handler that pumps (the setup run walks a whole folder tree this way) keeps
// the dialog live: the user can switch pages and use every enabled control
// meanwhile. Such a handler guards itself only by disabling what must not run
// twice; it reads what other controls show at the moment it needs it, and
// nothing else waits for it.
//
// Failures: an exception that leaves a handler ends the handling of that one
// message; the window procedure shows it with the application's exception
// display and the program goes on. What the handler had changed stays changed.
using TNotifyEvent = std::function<void(TObject* sender)>;

class TForm;

class TControl : public TObject {
 public:
  ~TControl() override;

  HWND Handle() const { return hwnd_; }
  TControl* Parent() const { return parent_; }
  TForm* Form();
  const std::vector<TControl*>& Controls() const { return controls_; }

  std::string Name;
  int TabOrder = 0;
  bool TabStop = false;

  // Place and size in layout pixels of the 96-DPI description; scaled to the
  // display by the form.
  void SetDesignBounds(int left, int top, int width, int height);
  // Place and size in real pixels, relative to the parent's client area.
  void SetBounds(const RECT& r);
  RECT Bounds() const;

  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);
  // The control and each parent up to its form are visible and enabled.
  bool CanFocus() const;
  void SetFocus();
  bool Focused() const;
  bool ContainsFocus() const;

  virtual std::string Caption() const;
  virtual void SetCaption(const std::string& text);
  void SetFont(HFONT font);

  // Whether the control itself handles this key when it has the focus; a key
  // it does not take may act as a dialog key of its form.
  virtual bool WantsKey(WPARAM key) const;
  // A dialog key (Enter, Escape, Ctrl+Tab) that the focused control did not
  // take, offered to every control of the form in tab order.
  virtual bool HandleDialogKey(WPARAM key);

  // Controls of this one in tab order, depth first, this one excluded.
  void CollectTabOrder(std::vector<TControl*>& list) const;

  // The object behind a window of ours, or null for any other window.
  static TControl* FromHandle(HWND hwnd);

 protected:
  explicit TControl(TControl* parent);

  // Creates a window of a standard class and subclasses it. It is a Unicode
  // window: what it holds (a caption, an item's text) is the text as it is,
  // also where the code page cannot spell it, and that is what a screen
  // reader reads. Its messages reach HandleMessage in their Unicode form.
  void CreateStandard(const char* className, DWORD style, DWORD exStyle, const std::string& text);
  // Creates a window of one of the layer's own classes, an ANSI window.
  void CreateOwn(const char* className, DWORD style, DWORD exStyle, const std::string& text,
                 HWND parentOrOwner);

  // Every message of the window; the default passes it on to the class.
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam);

  // A notification that the parent window received from this control
  // (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOR*), reflected
  // here. Returns true when handled, with the result in `result`.
  virtual bool HandleNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Forwards a notification received by this window to the child it came
  // from; returns false when it is none of ours.
  bool ReflectNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  static void RegisterOwnClass(const char* className, HBRUSH background, HICON icon);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Attach(HWND hwnd);

  TControl* parent_;
  std::vector<TControl*> controls_;
  HWND hwnd_ = nullptr;
  WNDPROC classProc_ = nullptr;
  int id_ = 0;
};
