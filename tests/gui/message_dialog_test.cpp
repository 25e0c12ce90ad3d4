// The layer's modal message dialogs.
#include "gui_fixture.h"
#include "toolkit/msgdialog.h"

namespace {

class MessageDialog : public GuiTest {};

TEST_F(MessageDialog, EnterEscapeAndTheCloseBoxEachAnswerIt) {
  struct Case {
    const char* name;
    void (*answer)(HWND dialog);
  };
  const Case cases[] = {
      {"Enter", [](HWND) { PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 1); }},
      {"Escape", [](HWND) { PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1); }},
      {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  TForm1* f = StartDialog();
  Click(f->Button3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool formDisabled = false, centred = false;
    AnswerDialogs([&](const SeenDialog&) {
      formDisabled = !IsWindowEnabled(f->Handle());
      HWND dialog = GetActiveWindow();
      RECT r;
      GetWindowRect(dialog, &r);
      centred = r.left == (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2 &&
                r.top == (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
    });
    Answerer().SetAnswer(c.answer);
    const size_t before = Dialogs().size();
    MessageDlg("Setup done.", TMsgDlgType::mtWarning);
    ASSERT_EQ(Dialogs().size(), before + 1);
    EXPECT_EQ(Dialogs().back().caption, "Warning");
    EXPECT_TRUE(Dialogs().back().hasIcon);
    EXPECT_TRUE(formDisabled) << "modal for the whole program";
    EXPECT_TRUE(centred) << "centred on the screen";
    EXPECT_TRUE(IsWindowEnabled(f->Handle()));
    EXPECT_EQ(GetActiveWindow(), f->Handle());
    EXPECT_EQ(VisiblePage(), f->TabSheet2) << "no second activation of the wizard";
  }
}

TEST_F(MessageDialog, LongMessageWrapsAtHalfTheScreenWidth) {
  StartDialog();
  std::string message;
  for (int i = 0; i < 60; ++i) message += "word" + std::to_string(i) + " ";
  message += "end";
  int width = 0, textLines = 0;
  AnswerDialogs([&](const SeenDialog&) {
    HWND dialog = GetActiveWindow();
    RECT r;
    GetClientRect(dialog, &r);
    width = r.right;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char text[8] = {};
      GetWindowTextA(c, text, sizeof(text));
      if (std::string(text).rfind("word0 ", 0) == 0) {
        RECT t;
        GetClientRect(c, &t);
        HDC dc = GetDC(c);
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(c, WM_GETFONT, 0, 0)));
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        ReleaseDC(c, dc);
        textLines = t.bottom / tm.tmHeight;
      }
    }
  });
  ShowMessage(message);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].caption, app_->Title());
  EXPECT_FALSE(Dialogs()[0].hasIcon);
  EXPECT_EQ(Dialogs()[0].text, message);
  EXPECT_LE(width, GetSystemMetrics(SM_CXSCREEN) / 2 + 64);
  EXPECT_GE(textLines, 2);
}

TEST_F(MessageDialog, ClosesAtOnceOnceTheProgramIsEnding) {
  StartDialog();
  AnswerDialogs();
  app_->Terminate();
  MessageDlg("Setup done.", TMsgDlgType::mtWarning);
  ShowMessage("reminder");
  EXPECT_TRUE(Dialogs().empty());
}

}  // namespace
