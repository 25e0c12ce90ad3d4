#include "controls/form.h"

#include "controls/application.h"
#include "controls/button.h"
#include "controls/layout.h"
#include "files/sysapi.h"

namespace {

const char kFormClass[] = "TForm";

bool KeyDown(int key) { return GetKeyState(key) < 0; }

// The character set of the system's ANSI code page. Asked for by name with
// DEFAULT_CHARSET, the face may come from a font that has only Western
// letters (Wine's bitmap MS Sans Serif does, under any code page), and
// then a name's bytes are drawn as Western characters. Every font made from
// the dialog font inherits this.
BYTE CodePageCharset() {
  CHARSETINFO info;
  const UINT_PTR codePage = GetACP();
  if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(codePage), &info, TCI_SRCCODEPAGE))
    return DEFAULT_CHARSET;
  return static_cast<BYTE>(info.ciCharset);
}

HFONT CreateDialogFont(int dpi, int weight) {
  return CreateFontA(-DialogFontCharHeight(dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                     CodePageCharset(), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
}

}  // namespace

TForm::TForm() : TControl(nullptr) {
  RegisterOwnClass(kFormClass, GetSysColorBrush(COLOR_BTNFACE), nullptr);
  CreateOwn(kFormClass, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
            WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, "", Application->Handle());

  // A fixed dialog: its system menu offers Move and Close only, with one
  // separator between them.
  HMENU menu = GetSystemMenu(Handle(), FALSE);
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    const UINT id = GetMenuItemID(menu, i);
    if (id != SC_MOVE && id != SC_CLOSE) DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
  }
  if (GetMenuItemCount(menu) == 2) InsertMenuA(menu, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);

  HDC dc = GetDC(nullptr);
  const int dpi = Sys().GetDeviceCaps(dc, LOGPIXELSY);
  font_ = CreateDialogFont(dpi, FW_NORMAL);
  boldFont_ = CreateDialogFont(dpi, FW_BOLD);
  HGDIOBJ old = SelectObject(dc, font_);
  TEXTMETRICA tm;
  if (GetTextMetricsA(dc, &tm)) textHeight_ = tm.tmHeight;
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  SetFont(font_);
}

TForm::~TForm() {
  if (Application && Application->FocusedForm() == this) Application->SetFocusedForm(nullptr);
  // The window first, which takes its child windows with it at once: each
  // child destroyed on its own would be hidden first, with a repaint of the
  // form below it and a round of placement work for every one.
  DestroyWindow(Handle());
  while (!components_.empty()) components_.pop_back();
  DeleteObject(font_);
  DeleteObject(boldFont_);
}

int TForm::Scale(int value) const { return ScaleLayoutValue(value, textHeight_); }

void TForm::SetDesignClientSize(int width, int height) {
  RECT r = {0, 0, Scale(width), Scale(height)};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_EXSTYLE)));
  SetWindowPos(Handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetCenteredSize(int width, int height) {
  const Point p =
      CenteredOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width, height);
  SetWindowPos(Handle(), nullptr, p.x, p.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  shown_ = true;
}

void TForm::Show() {
  if (!shown_) {
    RECT r;
    GetWindowRect(Handle(), &r);
    SetCenteredSize(r.right - r.left, r.bottom - r.top);
  }
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  UpdateWindow(Handle());
}

void TForm::Close() {
  if (Application->MainForm() == this) Application->Terminate();
  else SetVisible(false);
}

TControl* TForm::FocusedControl() {
  for (HWND h = GetFocus(); h && h != Handle(); h = GetParent(h))
    if (TControl* c = FromHandle(h))
      if (c->Form() == this) return c;
  return nullptr;
}

void TForm::FocusSelf() { ::SetFocus(Handle()); }

void TForm::SelectNext(bool forward) {
  std::vector<TControl*> order;
  CollectTabOrder(order);
  std::vector<TControl*> stops;
  for (TControl* c : order)
    if (c->TabStop && c->CanFocus()) stops.push_back(c);
  if (stops.empty()) return;
  const int n = static_cast<int>(stops.size());
  const TControl* current = FocusedControl();
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (stops[static_cast<size_t>(i)] == current) at = i;
  int next;
  if (at < 0) next = forward ? 0 : n - 1;
  else next = forward ? (at + 1) % n : (at + n - 1) % n;
  stops[static_cast<size_t>(next)]->SetFocus();
}

bool TForm::DialogKey(WPARAM key) {
  if (Shortcut(key)) return true;
  const bool ctrl = KeyDown(VK_CONTROL), alt = KeyDown(VK_MENU);
  if (key == VK_TAB && !ctrl && !alt) {
    SelectNext(!KeyDown(VK_SHIFT));
    return true;
  }
  if (key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE) return false;
  std::vector<TControl*> order;
  CollectTabOrder(order);
  for (TControl* c : order)
    if (c->HandleDialogKey(key)) return true;
  return false;
}

void TForm::Activated() {
  if (!focusRestored_) {
    // The first activation focuses the first control in tab order.
    focusRestored_ = true;
    SelectNext(true);
  } else if (lastFocus_ && lastFocus_->CanFocus()) {
    lastFocus_->SetFocus();
  } else {
    FocusSelf();
  }
  if (Application->FocusedForm() != this) {
    Application->SetFocusedForm(this);
    if (OnActivate) OnActivate(this);
  }
}

LRESULT TForm::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        lastFocus_ = FocusedControl();
        return Default(msg, wParam, lParam);
      }
      Default(msg, wParam, lParam);
      if (!IsIconic(Handle())) Activated();
      return 0;
    case WM_CLOSE:
      Close();
      return 0;
    default:
      return TControl::HandleMessage(msg, wParam, lParam);
  }
}
