/*
 * Builds a dialog sized around its message and runs a message loop until it is answered. The
 * constructor measures the text in the system's message font, places icon, label and button from
 * that, and sizes the window last. MessageDlg then shows the form and handles messages until the
 * button sets answered_, the form is no longer visible, or the application terminates.
 */
#include "toolkit/msgdialog.h"

#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/form.h"
#include "toolkit/label.h"

namespace {

// Margins and button size in dialog units of the message font.
constexpr int kMargin = 8, kGap = 10, kButtonWidth = 50, kButtonHeight = 14;

class TMessageForm : public TForm {
 public:
  TMessageForm(const std::string& message, TMsgDlgType type);
  ~TMessageForm() override { DeleteObject(font_); }

  bool Answered() const { return answered_ || !Visible(); }

 private:
  HFONT font_;
  bool answered_ = false;
};

const char* DialogCaption(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return "Warning";
    case TMsgDlgType::mtError:
      return "Error";
    default:
      return Application->Title().c_str();
  }
}

LPCSTR IconName(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return reinterpret_cast<LPCSTR>(IDI_EXCLAMATION);
    case TMsgDlgType::mtError:
      return reinterpret_cast<LPCSTR>(IDI_HAND);
    default:
      return nullptr;
  }
}

// The caller owns the returned font; the form deletes it in its destructor.
HFONT MessageFont() {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  return CreateFontIndirectA(&metrics.lfMessageFont);
}

TMessageForm::TMessageForm(const std::string& message, TMsgDlgType type) : font_(MessageFont()) {
  SetCaption(DialogCaption(type));

  // Measure in the message font: dialog units, and the wrapped text.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SIZE alphabet;
  GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alphabet);
  // Average letter width, rounded: 52 letters 312 pixels wide give 312 / 26 = 12, then (12 + 1) /
  // 2 = 6. With that unit the margin of 8 becomes 8 * 6 / 4 = 12 pixels and the button is 75 wide.
  const int unitX = (alphabet.cx / 26 + 1) / 2, unitY = tm.tmHeight;
  // The width is the limit for wrapping: with DT_CALCRECT, DrawTextA draws nothing and sets right
  // and bottom to what the text needs.
  RECT text = {0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
  DrawTextA(dc, message.c_str(), static_cast<int>(message.size()), &text,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);

  const int margin = MulDiv(kMargin, unitX, 4), gap = MulDiv(kGap, unitX, 4);
  const int buttonWidth = MulDiv(kButtonWidth, unitX, 4);
  const int buttonHeight = MulDiv(kButtonHeight, unitY, 8);
  int left = margin, contentHeight = text.bottom;
  if (LPCSTR iconName = IconName(type)) {
    const int iconSize = GetSystemMetrics(SM_CXICON);
    auto* icon = Make<TLabel>(this, "");
    // This replaces the whole style, so WS_CHILD and WS_VISIBLE have to be given again;
    // STM_SETICON needs SS_ICON in place first.
    SetWindowLongPtrA(icon->Handle(), GWL_STYLE, WS_CHILD | WS_VISIBLE | SS_ICON);
    SendMessageA(icon->Handle(), STM_SETICON,
                 reinterpret_cast<WPARAM>(LoadIconA(nullptr, iconName)), 0);
    icon->SetBounds({margin, margin, margin + iconSize, margin + iconSize});
    left += iconSize + gap;
    if (iconSize > contentHeight) contentHeight = iconSize;
  }
  auto* label = Make<TLabel>(this, message);
  label->SetFont(font_);
  label->SetBounds({left, margin, left + text.right, margin + text.bottom});

  int clientWidth = left + text.right + margin;
  // A short message must not make the window narrower than the button and its margins.
  if (clientWidth < buttonWidth + 2 * margin) clientWidth = buttonWidth + 2 * margin;
  const int buttonTop = margin + contentHeight + gap;
  auto* ok = Make<TButton>(this, "OK", true, true);
  ok->SetFont(font_);
  ok->SetBounds({(clientWidth - buttonWidth) / 2, buttonTop, (clientWidth + buttonWidth) / 2,
                 buttonTop + buttonHeight});
  ok->OnClick = [this](TObject*) { answered_ = true; };

  RECT client = {0, 0, clientWidth, buttonTop + buttonHeight + margin};
  AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_EXSTYLE)));
  // The adjusted rectangle starts at negative coordinates, so the window's size is the difference
  // of its edges, not right and bottom themselves.
  SetWindowPos(Handle(), nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void MessageDlg(const std::string& message, TMsgDlgType type) {
  if (Application->Terminated()) return;
  TMessageForm dialog(message, type);
  TForm* focusedForm = Application->FocusedForm();
  // Locals go in reverse order: modal is destroyed before dialog, and both after the focused form
  // is set back below.
  TaskWindowsDisabled modal;
  dialog.Show();
  while (!dialog.Answered() && !Application->Terminated()) Application->HandleMessage();
  // The focused-form role goes back before the focus does, so coming back
  // to the form is no new activation of it.
  Application->SetFocusedForm(focusedForm);
}

void ShowMessage(const std::string& message) { MessageDlg(message, TMsgDlgType::mtCustom); }
