#include "controls/label.h"

#include "controls/form.h"
#include "files/sysapi.h"

namespace {

// 25 pictures a second: a path that changes this often is seen moving, and
// each repaint (a round trip to the window system) stays a small share of a
// run however fast it walks.
constexpr DWORD kMinInterval = 40;  // milliseconds between two repaints
constexpr UINT_PTR kCatchUpTimer = 1;

}  // namespace

TLabel::TLabel(TControl* parent, const std::string& caption, Align align, Wrap wrap)
    : TControl(parent), caption_(caption) {
  // No prefix: a path with "&" in it shows as it is. One line is never
  // wrapped at spaces (a long path keeps its middle in view, centred or not);
  // a wrapped block breaks between words, and inside a word that is wider
  // than the whole line, as a long path can be.
  const DWORD layout = wrap == Wrap::Words ? SS_EDITCONTROL : SS_CENTERIMAGE;
  CreateStandard("STATIC",
                 WS_VISIBLE | SS_NOPREFIX | layout | (align == Align::Center ? SS_CENTER : SS_LEFT),
                 0, caption);
}

void TLabel::Place(int left, int top, int width, int height) {
  TForm* form = Form();
  RECT r = {form->Scale(left), form->Scale(top), 0, form->Scale(height)};
  int w = form->Scale(width);
  if (width == 0) {
    HDC dc = GetDC(Handle());
    HGDIOBJ old = SelectObject(dc, form->Font());
    SIZE size = {};
    GetTextExtentPoint32A(dc, caption_.c_str(), static_cast<int>(caption_.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
    w = size.cx;
  }
  r.right = r.left + w;
  r.bottom += r.top;
  SetBounds(r);
}

void TLabel::SetCaption(const std::string& text) {
  caption_ = text;
  // While captions keep coming, the catch-up timer alone shows them, one
  // each tick; it stops at the first tick that finds nothing new.
  if (!timerRunning_ && Sys().GetTickCount() - shownAt_ >= kMinInterval) {
    ShowCaption();
    return;
  }
  pending_ = true;
  if (!timerRunning_) {
    SetTimer(Handle(), kCatchUpTimer, static_cast<UINT>(kMinInterval), nullptr);
    timerRunning_ = true;
  }
}

void TLabel::Update() {
  if (pending_) ShowCaption();
  UpdateWindow(Handle());
}

void TLabel::EllipsizePaths() {
  const LONG_PTR style = GetWindowLongPtrA(Handle(), GWL_STYLE);
  SetWindowLongPtrA(Handle(), GWL_STYLE, (style & ~SS_ELLIPSISMASK) | SS_PATHELLIPSIS);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TLabel::ShowCaption() {
  pending_ = false;
  TControl::SetCaption(caption_);
  shownAt_ = Sys().GetTickCount();
  ++paintCount_;
}

LRESULT TLabel::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER && wParam == kCatchUpTimer) {
    if (pending_) {
      ShowCaption();
    } else {
      KillTimer(Handle(), kCatchUpTimer);
      timerRunning_ = false;
    }
    return 0;
  }
  return TControl::HandleMessage(msg, wParam, lParam);
}
