// The layer's modal message dialogs.
#include "controls/msgdialog.h"
#include "gui_fixture.h"

namespace {

class MessageDialog : public GuiTest {};

// Walks the direct children in z-order and returns the first whose class matches, whatever the
// letter case, and which `pick` accepts when one is given. Null when none does.
HWND ChildOfClass(HWND parent, const char* cls, bool (*pick)(HWND) = nullptr) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char name[32] = {};
    GetClassNameA(c, name, sizeof(name));
    if (lstrcmpiA(name, cls) == 0 && (!pick || pick(c))) return c;
  }
  return nullptr;
}

// The message's static, not the icon's.
HWND MessageText(HWND dialog) {
  return ChildOfClass(dialog, "Static", [](HWND c) {
    // The type is a number within the masked bits, not a set of flags. SS_CENTER is 1, SS_RIGHT 2
    // and SS_ICON 3, so testing with SS_ICON alone would also catch centred and right-aligned
    // text.
    return (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON;
  });
}

// A top-down 32-bit bitmap of a window's client size in a memory DC, to
// print the window into and look where ink lies.
class Canvas {
 public:
  explicit Canvas(HWND hwnd) {
    // A client rectangle starts at 0, 0, so its right and bottom serve as width and height from
    // here on.
    GetClientRect(hwnd, &r_);
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    // The negative height puts the top row first in memory, which Inked relies on to find a pixel.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), r_.right, -r_.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    // A bitmap cannot be deleted properly while it is selected into a DC, so the old one goes back
    // first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would delete the same DC and bitmap a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC Dc() const { return dc_; }
  LONG Width() const { return r_.right; }
  LONG Height() const { return r_.bottom; }
  // Whether the pixel is much darker than the dialog's face (after GdiFlush).
  bool Inked(LONG x, LONG y) const {
    // Four bytes a pixel leave no padding at the end of a row. In a window 100 pixels wide, the
    // pixel at x 5, y 2 starts at byte (2 * 100 + 5) * 4 = 820.
    const BYTE* p = static_cast<const BYTE*>(bits_) + (static_cast<size_t>(y) * r_.right + x) * 4;
    // Sums the three colour bytes and ignores the fourth. The limit is 288: white gives 765 and a
    // grey of 192 gives 576, both no ink, while black text gives 0.
    return p[0] + p[1] + p[2] < 3 * 96;
  }

 private:
  RECT r_ = {};
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  void* bits_ = nullptr;
};

// Which bands of `lineHeight` pixels of the window's picture hold ink.
std::vector<bool> InkedBands(HWND hwnd, int lineHeight) {
  Canvas canvas(hwnd);
  // A new bitmap is all zero, which would count as ink, so it is whitened in case the window
  // leaves part of it unpainted.
  PatBlt(canvas.Dc(), 0, 0, canvas.Width(), canvas.Height(), WHITENESS);
  SendMessageA(hwnd, WM_PRINT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT | PRF_ERASEBKGND);
  // GDI may hold drawing back in a batch; the bitmap's memory is read directly below, so the batch
  // has to be finished first.
  GdiFlush();
  // Whole bands only: a height of 50 with lines of 13 gives 3 bands, and the loop stops at row 39,
  // which keeps the index within the vector.
  std::vector<bool> bands(static_cast<size_t>(canvas.Height() / lineHeight), false);
  for (LONG y = 0; y < static_cast<LONG>(bands.size()) * lineHeight; ++y)
    for (LONG x = 0; x < canvas.Width(); ++x)
      if (canvas.Inked(x, y)) bands[static_cast<size_t>(y / lineHeight)] = true;
  return bands;
}

// Measures with the font the window itself reports, since a fresh DC does not have that font
// selected.
int LineHeight(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return tm.tmHeight;
}

// The dialog as the user sees it, in square cells of `cell` pixels: its
// face, then every control it shows printed at its place; a cell is inked
// where a pixel is much darker than the face.
struct Picture {
  // The pixel size is compared as well as the cells, because cells round up: widths of 97 and 100
  // both make 25 columns of 4 pixels.
  LONG width = 0, height = 0;
  std::vector<bool> ink;
  bool operator==(const Picture& o) const {
    return width == o.width && height == o.height && ink == o.ink;
  }
  bool operator!=(const Picture& o) const { return !(*this == o); }
};

Picture DialogPicture(HWND dialog, int cell) {
  Canvas canvas(dialog);
  SendMessageA(dialog, WM_PRINT, reinterpret_cast<WPARAM>(canvas.Dc()),
               PRF_CLIENT | PRF_ERASEBKGND);
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // Reads the child's own visible bit, which does not depend on whether its parents are shown.
    if (!(GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT at;
    GetWindowRect(c, &at);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&at), 2);
    // Each control draws from its own 0, 0. Moving the origin to its window corner makes that land
    // at its place in the dialog's picture.
    SetViewportOrgEx(canvas.Dc(), at.left, at.top, nullptr);
    SendMessageA(c, WM_PRINT, reinterpret_cast<WPARAM>(canvas.Dc()),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
  }
  SetViewportOrgEx(canvas.Dc(), 0, 0, nullptr);
  GdiFlush();
  Picture picture{canvas.Width(), canvas.Height(), {}};
  // Rounded up so that the pixels at the right and bottom edges have a cell: 101 pixels in cells
  // of 4 make 26 columns, the last one pixel wide.
  const LONG columns = (canvas.Width() + cell - 1) / cell;
  const LONG rows = (canvas.Height() + cell - 1) / cell;
  picture.ink.assign(static_cast<size_t>(columns * rows), false);
  for (LONG y = 0; y < canvas.Height(); ++y)
    for (LONG x = 0; x < canvas.Width(); ++x)
      if (canvas.Inked(x, y))
        picture.ink[static_cast<size_t>(y / cell * columns + x / cell)] = true;
  return picture;
}

// A report of `n` entries of three lines each, as a run writes it.
TMessage LongReport(size_t n) {
  TMessage m{"0 of 40 package files were copied. These could not be copied:", {}, nullptr, {}};
  for (size_t i = 0; i < n; ++i)
    m.entries.push_back("C:\\lib\\Pkg" + std::to_string(i) + ".bpl\nto C:\\WINDOWS\\system32\\Pkg" +
                        std::to_string(i) + ".bpl:\nAccess denied.");
  // Receives the number of entries that did not fit, not the number shown.
  m.more = [](size_t left) { return "... and " + std::to_string(left) + " more."; };
  m.closing = "Close the programs named above and run setup again.";
  return m;
}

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
  // Moves on to the second page, so that an activation that started the wizard over would show in
  // the VisiblePage check below.
  Click(f->Button3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool formDisabled = false, centred = false;
    // Runs while the message is open. The findings are kept in variables and checked after
    // MessageDlg has returned.
    AnswerDialogs([&](const SeenDialog&) {
      formDisabled = !IsWindowEnabled(f->Handle());
      HWND dialog = GetActiveWindow();
      RECT r;
      GetWindowRect(dialog, &r);
      centred = r.left == (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2 &&
                r.top == (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
    });
    Answerer().SetAnswer(c.answer);
    // The list of seen dialogs grows through the loop, so each case checks for one more than
    // before.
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
  // One paragraph without a line break, so a second line can come from wrapping alone.
  for (int i = 0; i < 60; ++i) message += "word" + std::to_string(i) + " ";
  message += "end";
  int width = 0, textLines = 0;
  AnswerDialogs([&](const SeenDialog&) {
    HWND dialog = GetActiveWindow();
    RECT r;
    GetClientRect(dialog, &r);
    width = r.right;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      // Room for seven characters and the terminator, enough to recognise the message by its first
      // six, "word0 ".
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
        // The height of the text control divided by the height of a line gives the number of lines
        // it has room for.
        textLines = t.bottom / tm.tmHeight;
      }
    }
  });
  ShowMessage(message);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].caption, app_->Title());
  EXPECT_FALSE(Dialogs()[0].hasIcon);
  EXPECT_EQ(Dialogs()[0].text, message);
  // The client area may be up to 64 pixels wider than half the screen: on a screen 1024 wide, at
  // most 576.
  EXPECT_LE(width, GetSystemMetrics(SM_CXSCREEN) / 2 + 64);
  EXPECT_GE(textLines, 2);
}

TEST_F(MessageDialog, EveryLineOfAWrappedMessageIsDrawn) {
  StartDialog();
  std::string message = "First paragraph.\n\n";
  for (int i = 0; i < 40; ++i) message += "word" + std::to_string(i) + " ";
  message += "end";
  std::vector<bool> bands;
  AnswerDialogs([&](const SeenDialog&) {
    HWND text = MessageText(GetActiveWindow());
    // A failure here leaves the callback, not the test. The bands then stay empty, and the size
    // check after MessageDlg stops the test.
    ASSERT_TRUE(text);
    bands = InkedBands(text, LineHeight(text));
  });
  MessageDlg(message, TMsgDlgType::mtWarning);
  // The first paragraph, an empty line, then the words on at least two lines.
  ASSERT_GE(bands.size(), 4u) << "the text is not laid out on several lines";
  EXPECT_TRUE(bands[0]);
  EXPECT_FALSE(bands[1]) << "the empty line between the paragraphs";
  // Band 0 is the first paragraph and band 1 the empty line, so the words start at band 2. A
  // control sized for more lines than it draws fails here.
  for (size_t i = 2; i < bands.size(); ++i) EXPECT_TRUE(bands[i]) << "line " << i << " not drawn";
}

TEST_F(MessageDialog, LongListShowsWholeEntriesWithinTheWorkArea) {
  StartDialog();
  const TMessage report = LongReport(40);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  RECT dialogRect = {}, okRect = {};
  std::string shown;
  AnswerDialogs([&](const SeenDialog& d) {
    HWND dialog = GetActiveWindow();
    GetWindowRect(dialog, &dialogRect);
    // Takes the dialog's first button as OK.
    GetWindowRect(ChildOfClass(dialog, "Button"), &okRect);
    shown = d.text;
  });
  MessageDlg(report, TMsgDlgType::mtError);

  EXPECT_GE(dialogRect.top, work.top);
  EXPECT_LE(dialogRect.bottom, work.bottom);
  EXPECT_GE(okRect.top, work.top);
  EXPECT_LE(okRect.bottom, work.bottom) << "OK out of reach";
  // Looks for the number of entries whose expected text is exactly what was on screen. An entry
  // cut in half matches no count, so the search runs to the end and the assertion below fails.
  size_t fitting = 0;
  while (fitting < report.entries.size() && report.Shown(fitting) != shown) ++fitting;
  ASSERT_LT(fitting, report.entries.size()) << "not whole entries and a closing line:\n" << shown;
  EXPECT_GT(fitting, 0u);
  // With 5 entries shown, the text must hold "... and 35 more.", an empty line and then the
  // closing sentence.
  EXPECT_NE(shown.find("... and " + std::to_string(40 - fitting) + " more.\n\n" + report.closing),
            std::string::npos)
      << "the closing line follows the line for the rest";
}

TEST_F(MessageDialog, CtrlCCopiesTheCaptionAndTheWholeMessage) {
  StartDialog();
  const TMessage report = LongReport(40);
  AnswerDialogs();
  Answerer().SetAnswer([](HWND dialog) {
    BYTE keys[256] = {};
    // Posted key messages do not change the keyboard state, so Ctrl is marked as held by its high
    // bit before the C arrives.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    PostMessageA(GetFocus(), WM_KEYDOWN, 'C', 1);
    // The two top bits say that the key was down and is now being released, as a real key-up
    // message does.
    PostMessageA(GetFocus(), WM_KEYUP, 'C', 0xC0000001);
    // Posted after the keys, so the copy is handled while the dialog is still open.
    PostMessageA(ChildOfClass(dialog, "Button"), BM_CLICK, 0, 0);
  });
  MessageDlg(report, TMsgDlgType::mtError);
  ASSERT_EQ(Dialogs().size(), 1u);

  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_TEXT);
  const char* text = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
  // The data belongs to the clipboard, so the text is copied out before the clipboard is closed
  // and the handle is not freed.
  const std::string copied = text ? text : "";
  if (text) GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(copied, MessageClipText("Error", report.Full()));
  // Entries count from 0, so Pkg39 belongs to the last of the 40.
  EXPECT_NE(copied.find("Pkg39.bpl"), std::string::npos) << "the entries not shown are copied too";
  EXPECT_NE(copied.find("\r\nError\r\n"), std::string::npos);
}

TEST_F(MessageDialog, AMessageLooksTheSameInADialogThatShowedAnotherBefore) {
  // One dialog serves the messages in turn: what it showed before, an icon
  // and a long report here, leaves nothing behind.
  StartDialog();
  std::vector<Picture> pictures;
  AnswerDialogs(
      [&](const SeenDialog&) { pictures.push_back(DialogPicture(GetActiveWindow(), 4)); });
  ShowMessage("Install the design packages.");
  MessageDlg(LongReport(3), TMsgDlgType::mtError);
  ShowMessage("Install the design packages.");
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_TRUE(Dialogs()[1].hasIcon);
  EXPECT_FALSE(Dialogs()[2].hasIcon);
  // Shows that the pictures can tell messages apart; without this, three blank pictures would pass
  // the comparison below.
  EXPECT_NE(pictures[1], pictures[0]);
  EXPECT_TRUE(pictures[2] == pictures[0]) << "the same message drawn differently the second time";
}

TEST_F(MessageDialog, AMessageShownWhileAnotherIsOpenGetsADialogOfItsOwn) {
  StartDialog();
  HWND outer = nullptr, inner = nullptr;
  bool outerStillShown = false;
  // Entered a second time from within itself: the outer message opens the inner one, whose own
  // call takes the else branch.
  AnswerDialogs([&](const SeenDialog& seen) {
    if (seen.text == "outer") {
      outer = GetActiveWindow();
      // Returns once the inner message is answered, so the next line sees whether the outer one
      // outlived it.
      ShowMessage("inner");
      outerStillShown = IsWindowVisible(outer) && Dialogs().back().text == "inner";
    } else {
      inner = GetActiveWindow();
    }
  });
  ShowMessage("outer");
  ASSERT_EQ(Dialogs().size(), 2u);
  // The outer window still exists while the inner one is open, so different handles do mean two
  // dialogs.
  EXPECT_NE(inner, outer);
  EXPECT_TRUE(outerStillShown);
  EXPECT_FALSE(IsWindowVisible(outer));
}

TEST_F(MessageDialog, ClosesAtOnceOnceTheProgramIsEnding) {
  StartDialog();
  // Any dialog that did open would be recorded, which is what the empty list at the end rules out.
  AnswerDialogs();
  app_->Terminate();
  MessageDlg("Setup done.", TMsgDlgType::mtWarning);
  ShowMessage("reminder");
  EXPECT_TRUE(Dialogs().empty());
}

}  // namespace
