/*
 * Ties windows to TControl objects and routes their messages. Attach stores the object's pointer
 * in the window's user data, where WindowProc finds it and calls the virtual HandleMessage.
 * Standard controls are subclassed after creation, while own windows receive their pointer during
 * WM_NCCREATE. A notification that a child sends to its parent is reflected to the child's
 * HandleNotification first, and goes to the default procedure if the child declines it. The
 * parent's list of controls serves this lookup and the tab order but does not own its entries.
 */
#include "controls/control.h"

#include <algorithm>

#include "base/strutils.h"
#include "controls/application.h"
#include "controls/form.h"
#include "files/names.h"

namespace {

// A window's procedure as it was set: asked for through the other kind of
// call (ANSI or Unicode), the system answers with a stand-in.
WNDPROC ProcOf(HWND hwnd) {
  return reinterpret_cast<WNDPROC>(IsWindowUnicode(hwnd) ? GetWindowLongPtrW(hwnd, GWLP_WNDPROC)
                                                         : GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
}

// The control whose standard window is being created: owner-drawn lists ask
// their parent for item sizes before CreateWindowEx returns.
thread_local TControl* creating = nullptr;

// Ids run from 101 upwards and are not reused, so an id identifies one control among its siblings.
int NextControlId() {
  static int id = 100;
  return ++id;
}

// Gives the sending window, or null for a message that is not reflected by handle. A WM_COMMAND
// from a menu has a zero lParam and so gives null too.
HWND ControlFromNotification(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
      return reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    case WM_DRAWITEM:
      return reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      return reinterpret_cast<HWND>(lParam);
    default:
      (void)wParam;
      return nullptr;
  }
}

}  // namespace

TControl::TControl(TControl* parent) : parent_(parent) {
  if (parent_) parent_->controls_.push_back(this);
}

TControl::~TControl() {
  if (hwnd_) {
    // A standard control gets its own procedure back first: it frees what it
    // keeps per window when it sees the window's last messages.
    if (classProc_)
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classProc_));
    // With the pointer cleared, the last messages of an own window go to DefWindowProcA and not to
    // an object that is already partly destroyed.
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (parent_) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

// Walks up to the topmost parent; the result is null if that is not a TForm.
TForm* TControl::Form() {
  TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TForm*>(c);
}

void TControl::RegisterOwnClass(const char* className, HBRUSH background, HICON icon) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  // A class is registered once per name; later calls leave the first background and icon in place.
  if (GetClassInfoExA(GetModuleHandleA(nullptr), className, &wc)) return;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.lpszClassName = className;
  RegisterClassExA(&wc);
}

void TControl::CreateStandard(const char* className, DWORD style, DWORD exStyle,
                              const std::string& text) {
  id_ = NextControlId();
  creating = this;
  // Creating and subclassing through the W calls keeps the window Unicode, which is why Default
  // hands its messages on with CallWindowProcW.
  HWND hwnd = CreateWindowExW(exStyle, WidePath(className).c_str(), WidePath(text).c_str(),
                              style | WS_CHILD, 0, 0, 0, 0, parent_->Handle(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                              GetModuleHandleW(nullptr), nullptr);
  creating = nullptr;
  // The pointer is stored before the procedure is replaced, so WindowProc finds the control from
  // its first message on.
  Attach(hwnd);
  classProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc)));
  if (TForm* form = Form()) SetFont(form->Font());
}

void TControl::CreateOwn(const char* className, DWORD style, DWORD exStyle, const std::string& text,
                         HWND parentOrOwner) {
  HMENU id = nullptr;
  // The same CreateWindowEx argument is an id for a child window but a menu for any other, so only
  // children get a number.
  if (style & WS_CHILD) {
    id_ = NextControlId();
    id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_));
  }
  // The returned handle is not needed: WindowProc attaches the object passed as the last argument
  // when WM_NCCREATE arrives.
  CreateWindowExA(exStyle, className, text.c_str(), style, 0, 0, 0, 0, parentOrOwner, id,
                  GetModuleHandleA(nullptr), this);
}

void TControl::Attach(HWND hwnd) {
  hwnd_ = hwnd;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TControl* TControl::FromHandle(HWND hwnd) {
  // User data holds a TControl only where WindowProc is the window's procedure; other windows may
  // keep anything there.
  if (!hwnd || ProcOf(hwnd) != WindowProc) return nullptr;
  return reinterpret_cast<TControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK TControl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self && msg == WM_NCCREATE) {
    self = static_cast<TControl*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    if (self) self->Attach(hwnd);
  }
  // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when no object is
  // attached yet.
  if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    const LRESULT r = self->Default(msg, wParam, lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    // The object outlives its window here. A null handle keeps the destructor from destroying the
    // window again, as when a parent window has taken its children down with it.
    self->hwnd_ = nullptr;
    return r;
  }
  // An exception that leaves a handler ends the dispatch of this one message:
  // it never unwinds through the system's frames.
  try {
    return self->HandleMessage(msg, wParam, lParam);
  } catch (const std::exception& e) {
    Application->ShowException(e);
  }
  return 0;
}

LRESULT TControl::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ReflectNotification(msg, wParam, lParam, result)) return result;
  return Default(msg, wParam, lParam);
}

LRESULT TControl::Default(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (classProc_) return CallWindowProcW(classProc_, hwnd_, msg, wParam, lParam);
  return DefWindowProcA(hwnd_, msg, wParam, lParam);
}

bool TControl::HandleNotification(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool TControl::ReflectNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  TControl* child = nullptr;
  // WM_MEASUREITEM names its sender by id alone and can arrive before the child has its handle, so
  // the ids are compared, with the control under creation as the fallback.
  if (msg == WM_MEASUREITEM) {
    const auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    for (TControl* c : controls_)
      if (c->id_ == static_cast<int>(mis->CtlID)) child = c;
    if (!child && creating && creating->parent_ == this) child = creating;
  } else if (HWND from = ControlFromNotification(msg, wParam, lParam)) {
    child = FromHandle(from);
    // A control is answered only by its direct parent; a notification from any other window gets
    // the default handling.
    if (child && child->parent_ != this) child = nullptr;
  }
  return child && child->HandleNotification(msg, wParam, lParam, result);
}

// Needs a form at the top of the parent chain, whose Scale converts the design units. Width and
// height are scaled apart from the position, so controls of equal design width come out equal
// wherever they stand.
void TControl::SetDesignBounds(int left, int top, int width, int height) {
  TForm* form = Form();
  RECT r = {form->Scale(left), form->Scale(top), 0, 0};
  r.right = r.left + form->Scale(width);
  r.bottom = r.top + form->Scale(height);
  SetBounds(r);
}

void TControl::SetBounds(const RECT& r) {
  SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT TControl::Bounds() const {
  RECT r;
  GetWindowRect(hwnd_, &r);
  // A child's rectangle is converted to its parent's client coordinates, the ones SetBounds
  // expects; a top-level window keeps screen coordinates.
  if (GetWindowLongPtrA(hwnd_, GWL_STYLE) & WS_CHILD)
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool TControl::Enabled() const { return IsWindowEnabled(hwnd_); }

void TControl::SetEnabled(bool enabled) {
  if (!enabled && ContainsFocus()) {
    // A disabled window keeps the focus but takes no keys: give it to the form.
    if (TForm* form = Form()) ::SetFocus(form->Handle());
  }
  EnableWindow(hwnd_, enabled);
}

// Reads the control's own style bit. IsWindowVisible would also be false for a control whose
// parent is hidden.
bool TControl::Visible() const { return GetWindowLongPtrA(hwnd_, GWL_STYLE) & WS_VISIBLE; }

void TControl::SetVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }

bool TControl::CanFocus() const {
  // A hidden or disabled parent rules out the focus as well, so the whole chain is checked.
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TControl::SetFocus() { ::SetFocus(hwnd_); }

bool TControl::Focused() const { return hwnd_ && GetFocus() == hwnd_; }

bool TControl::ContainsFocus() const {
  HWND focus = GetFocus();
  return focus && (focus == hwnd_ || IsChild(hwnd_, focus));
}

std::string TControl::Caption() const {
  // Read as the window holds it: its length in ANSI bytes is not to be had.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd_, &text[0], static_cast<int>(text.size()))));
  bool exact = false;
  return ToAnsi(text.c_str(), exact);
}

void TControl::SetCaption(const std::string& text) { SetWindowTextA(hwnd_, text.c_str()); }

void TControl::SetFont(HFONT font) {
  SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

bool TControl::WantsKey(WPARAM) const { return false; }

bool TControl::HandleDialogKey(WPARAM) { return false; }

// Lists the controls depth first, each followed by its own children. Equal TabOrder values keep
// the order of construction: A, B and C with 1, 0 and 0 come out as B, C, A. Controls that cannot
// take the focus are listed too, so the caller has to test for that.
void TControl::CollectTabOrder(std::vector<TControl*>& list) const {
  std::vector<TControl*> ordered = controls_;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TControl* a, const TControl* b) { return a->TabOrder < b->TabOrder; });
  for (TControl* c : ordered) {
    list.push_back(c);
    c->CollectTabOrder(list);
  }
}
