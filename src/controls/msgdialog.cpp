#include "controls/msgdialog.h"

#include <memory>

#include "controls/application.h"
#include "controls/button.h"
#include "controls/form.h"
#include "controls/label.h"

std::string TMessage::Shown(size_t shown) const {
  std::string result = text;
  for (size_t i = 0; i < shown && i < entries.size(); ++i) result += "\n\n" + entries[i];
  if (shown < entries.size() && more) result += "\n\n" + more(entries.size() - shown);
  if (!closing.empty()) result += "\n\n" + closing;
  return result;
}

std::string MessageClipText(const std::string& caption, const std::string& message,
                            const std::string& buttons) {
  const std::string rule = "---------------------------\r\n";
  std::string body;
  for (char c : message) {
    if (c == '\n') body += '\r';
    body += c;
  }
  return rule + caption + "\r\n" + rule + body + "\r\n" + rule + buttons + "\r\n" + rule;
}

namespace {

// Margins and button size in dialog units of the message font.
constexpr int kMargin = 8, kGap = 10, kButtonWidth = 50, kButtonHeight = 14;
// How the label lays out a wrapped message; measuring uses the same.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS;

class TMessageForm : public TForm {
 public:
  // A question has two buttons: the first the default, the second the
  // cancel button; a message has one, which is both.
  explicit TMessageForm(bool question = false);
  ~TMessageForm() override { DeleteObject(font_); }

  // Lays the dialog out for `message` while it is hidden: one dialog serves
  // one message after another.
  void Prepare(const TMessage& message, TMsgDlgType type, const std::string& yes = "OK",
               const std::string& no = "");
  bool Answered() const { return answered_ || !Visible(); }
  // Whether the first button was the answer.
  bool Yes() const { return yes_; }

  bool inUse = false;

 protected:
  bool Shortcut(WPARAM key) override;

 private:
  void CopyToClipboard() const;

  HFONT font_;
  TLabel* icon_;
  TLabel* text_;
  TButton* ok_;
  TButton* no_ = nullptr;
  std::string caption_;
  std::string fullText_;
  std::string buttons_;  // their captions as the clipboard shows them
  bool answered_ = false;
  bool yes_ = false;
};

const char* DialogCaption(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return "Warning";
    case TMsgDlgType::mtError:
      return "Error";
    case TMsgDlgType::mtInformation:
      return "Information";
    case TMsgDlgType::mtConfirmation:
      return "Confirm";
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
    case TMsgDlgType::mtInformation:
      return reinterpret_cast<LPCSTR>(IDI_ASTERISK);
    case TMsgDlgType::mtConfirmation:
      return reinterpret_cast<LPCSTR>(IDI_QUESTION);
    default:
      return nullptr;
  }
}

HFONT MessageFont() {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  return CreateFontIndirectA(&metrics.lfMessageFont);
}

// The size of `text` wrapped at `width` pixels in the font selected into `dc`.
SIZE TextSize(HDC dc, const std::string& text, int width) {
  RECT r = {0, 0, width, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | kTextFormat);
  return {r.right, r.bottom};
}

TMessageForm::TMessageForm(bool question) : font_(MessageFont()) {
  // The icon, the text and the button, in this order of tabbing and drawing;
  // the icon is shown only for the messages that have one.
  icon_ = Make<TLabel>(this, "");
  SetWindowLongPtrA(icon_->Handle(), GWL_STYLE, WS_CHILD | SS_ICON);
  text_ = Make<TLabel>(this, "", TLabel::Align::Left, TLabel::Wrap::Words);
  text_->SetFont(font_);
  ok_ = Make<TButton>(this, "OK", question ? ButtonRole::Default : ButtonRole::DefaultAndCancel);
  ok_->SetFont(font_);
  ok_->OnClick = [this](TObject*) { answered_ = yes_ = true; };
  if (!question) return;
  no_ = Make<TButton>(this, "", ButtonRole::Cancel);
  no_->SetFont(font_);
  no_->OnClick = [this](TObject*) { answered_ = true; };
}

void TMessageForm::Prepare(const TMessage& message, TMsgDlgType type, const std::string& yes,
                           const std::string& no) {
  answered_ = yes_ = false;
  caption_ = DialogCaption(type);
  fullText_ = message.Full();
  SetCaption(caption_);
  ok_->SetCaption(yes);
  if (no_) no_->SetCaption(no);
  buttons_ = no_ ? yes + "   " + no : yes;

  // Measure in the message font: dialog units, and the wrapped text.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SIZE alphabet;
  GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alphabet);
  const int unitX = (alphabet.cx / 26 + 1) / 2, unitY = tm.tmHeight;
  const int margin = MulDiv(kMargin, unitX, 4), gap = MulDiv(kGap, unitX, 4);
  // A button that says what it does is as wide as its words need.
  const auto widthFor = [&](const std::string& caption) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    const int least = MulDiv(kButtonWidth, unitX, 4), needed = size.cx + 2 * margin;
    return needed > least ? needed : least;
  };
  const int buttonWidth = widthFor(yes), noWidth = no_ ? widthFor(no) : 0;
  const int buttonsWidth = no_ ? buttonWidth + gap + noWidth : buttonWidth;
  const int buttonHeight = MulDiv(kButtonHeight, unitY, 8);

  // The frame around the client area, and the height left for the text in
  // the work area once margins and button are counted.
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_EXSTYLE));
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  RECT work;
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
    work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const int textRoom = (work.bottom - work.top) - (frame.bottom - frame.top) -
                       (margin + gap + buttonHeight + margin);

  // As many whole entries as fit: the height grows with every entry added,
  // so the largest count that fits is found by halving.
  const int wrapWidth = GetSystemMetrics(SM_CXSCREEN) / 2;
  size_t shown = message.entries.size();
  SIZE text = TextSize(dc, message.Shown(shown), wrapWidth);
  if (text.cy > textRoom) {
    size_t low = 0, high = shown;  // `low` entries fit (or none can), `high` do not
    while (high - low > 1) {
      const size_t mid = low + (high - low) / 2;
      (TextSize(dc, message.Shown(mid), wrapWidth).cy <= textRoom ? low : high) = mid;
    }
    shown = low;
    text = TextSize(dc, message.Shown(shown), wrapWidth);
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);

  int left = margin, contentHeight = text.cy;
  if (LPCSTR iconName = IconName(type)) {
    const int iconSize = GetSystemMetrics(SM_CXICON);
    SendMessageA(icon_->Handle(), STM_SETICON,
                 reinterpret_cast<WPARAM>(LoadIconA(nullptr, iconName)), 0);
    icon_->SetBounds({margin, margin, margin + iconSize, margin + iconSize});
    icon_->SetVisible(true);
    left += iconSize + gap;
    if (iconSize > contentHeight) contentHeight = iconSize;
  } else {
    icon_->SetVisible(false);
  }
  text_->SetCaption(message.Shown(shown));
  text_->Update();  // now, whatever the label's pace for changing captions
  text_->SetBounds({left, margin, left + text.cx, margin + text.cy});

  int clientWidth = left + text.cx + margin;
  if (clientWidth < buttonsWidth + 2 * margin) clientWidth = buttonsWidth + 2 * margin;
  const int buttonTop = margin + contentHeight + gap;
  const int buttonsLeft = (clientWidth - buttonsWidth) / 2;
  ok_->SetBounds({buttonsLeft, buttonTop, buttonsLeft + buttonWidth, buttonTop + buttonHeight});
  if (no_)
    no_->SetBounds({buttonsLeft + buttonWidth + gap, buttonTop, buttonsLeft + buttonsWidth,
                    buttonTop + buttonHeight});

  RECT client = {0, 0, clientWidth, buttonTop + buttonHeight + margin};
  AdjustWindowRectEx(&client, style, FALSE, exStyle);
  SetCenteredSize(client.right - client.left, client.bottom - client.top);
}

bool TMessageForm::Shortcut(WPARAM key) {
  if (key != 'C' || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
  CopyToClipboard();
  return true;
}

void TMessageForm::CopyToClipboard() const {
  const std::string text = MessageClipText(caption_, fullText_, buttons_);
  if (!OpenClipboard(Handle())) return;
  EmptyClipboard();
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (void* p = GlobalLock(memory)) {
      memcpy(p, text.c_str(), text.size() + 1);
      GlobalUnlock(memory);
      if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

}  // namespace

namespace {

// Shows `dialog` prepared, modal for the whole program, until it is answered.
void RunModal(TMessageForm* dialog) {
  TForm* focusedForm = Application->FocusedForm();
  {
    TaskWindowsDisabled modal;
    dialog->Show();
    while (!dialog->Answered() && !Application->Terminated()) Application->HandleMessage();
    // The focused-form role goes back before the focus does, so coming back
    // to the form is no new activation of it.
    Application->SetFocusedForm(focusedForm);
  }
  // Hidden once the form below is active again, so that the focus goes
  // straight back to it.
  dialog->SetVisible(false);
}

}  // namespace

void MessageDlg(const TMessage& message, TMsgDlgType type) {
  if (Application->Terminated()) return;
  // One dialog, kept hidden in between, serves every message: making and
  // destroying a window costs more than showing one. A message shown while
  // that dialog is open gets a dialog of its own.
  std::unique_ptr<TForm>& kept = Application->MessageForm();
  std::unique_ptr<TMessageForm> own;
  if (!kept) kept = std::make_unique<TMessageForm>();
  auto* dialog = static_cast<TMessageForm*>(kept.get());
  if (dialog->inUse) {
    own = std::make_unique<TMessageForm>();
    dialog = own.get();
  }
  dialog->inUse = true;
  dialog->Prepare(message, type);
  RunModal(dialog);
  dialog->inUse = false;
}

bool AskDlg(const TMessage& message, TMsgDlgType type, const std::string& yes,
            const std::string& no) {
  if (Application->Terminated()) return false;
  // Seldom asked: a dialog of its own each time.
  TMessageForm dialog(true);
  dialog.Prepare(message, type, yes, no);
  RunModal(&dialog);
  return dialog.Yes() && !Application->Terminated();
}

void MessageDlg(const std::string& message, TMsgDlgType type) {
  MessageDlg(TMessage{message, {}, nullptr, {}}, type);
}

void ShowMessage(const std::string& message) { MessageDlg(message, TMsgDlgType::mtCustom); }

void ShowMessage(const TMessage& message) { MessageDlg(message, TMsgDlgType::mtCustom); }
