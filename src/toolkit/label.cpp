/*
 * A static text control that limits how often a changed caption reaches the window. SetCaption
 * keeps the newest text and either shows it at once or leaves it to a catch-up timer. Both ways
 * end in ShowCaption, which stops the timer and restarts the interval.
 */
#include "toolkit/label.h"

#include "toolkit/form.h"

namespace {

constexpr ULONGLONG kMinInterval = 16;  // milliseconds between two repaints
constexpr UINT_PTR kCatchUpTimer = 1;

}  // namespace

TLabel::TLabel(TControl* parent, const std::string& caption, Align align)
    : TControl(parent), caption_(caption) {
  // No prefix: a path with "&" in it shows as it is.
  CreateStandard("STATIC",
                 WS_VISIBLE | SS_NOPREFIX | (align == Align::Center ? SS_CENTER : SS_LEFT), 0,
                 caption);
}

void TLabel::Place(int left, int top, int width, int height) {
  TForm* form = Form();
  RECT r = {form->Scale(left), form->Scale(top), 0, form->Scale(height)};
  int w = form->Scale(width);
  // A width of 0 means as wide as the caption; the measured size is already in pixels, so it is
  // not scaled.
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
  if (GetTickCount64() - shownAt_ >= kMinInterval) {
    ShowCaption();
  } else if (!pending_) {
    // With a caption shown at 1000, one set at 1005 starts the timer; another at 1010 only
    // replaces caption_, and the timer then shows that last one.
    pending_ = true;
    SetTimer(Handle(), kCatchUpTimer, static_cast<UINT>(kMinInterval), nullptr);
  }
}

void TLabel::Update() {
  // UpdateWindow alone would paint the older text that the window still has.
  if (pending_) ShowCaption();
  UpdateWindow(Handle());
}

void TLabel::ShowCaption() {
  if (pending_) {
    KillTimer(Handle(), kCatchUpTimer);
    pending_ = false;
  }
  TControl::SetCaption(caption_);
  shownAt_ = GetTickCount64();
  ++paintCount_;
}

LRESULT TLabel::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER && wParam == kCatchUpTimer) {
    ShowCaption();
    return 0;
  }
  return TControl::HandleMessage(msg, wParam, lParam);
}
