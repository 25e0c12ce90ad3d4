// The dialog as laid out on displays of several resolutions: every control's
// place and size, read from the real windows, against the description scaled
// by the rule: the font is 11 pixels at 96 DPI scaled by the resolution, and
// every value then follows the font's text height over 13.
#include "files/sysapi.h"
#include "gui_fixture.h"

namespace {

// Width 0: a label sized to its text. Height 0: a drop-down selector, whose
// closed height is the control's own (its selection field and frame).
struct Place {
  // Matched against the control's Name in Find, and used as the trace label when a check fails.
  const char* name;
  int left, top, width, height;
};

// Positions are relative to the client area of the control's own parent, for a text height of 13.
// At a text height of 16, Button3's left edge of 216 becomes 216 * 16 / 13 = 265.8, so 266, and
// its width of 75 becomes 92.
const Place kPlaces[] = {
    {"PageControl1", 8, 16, 305, 265},    {"Label1", 7, 288, 0, 13},
    {"Label2", 7, 312, 0, 13},            {"Label3", 8, 16, 0, 13},
    {"DriveComboBox1", 8, 40, 284, 0},    {"DirectoryListBox1", 8, 64, 284, 129},
    {"Button3", 216, 208, 75, 25},        {"Button7", 8, 208, 75, 25},
    {"Label5", 8, 16, 0, 13},             {"Button11", 216, 208, 75, 25},
    {"DriveComboBox2", 8, 40, 233, 0},    {"DirectoryListBox2", 8, 64, 233, 129},
    {"Button1", 135, 208, 75, 25},        {"Button6", 8, 208, 75, 25},
    {"Button4", 10, 115, 279, 46},        {"Label4", 8, 172, 281, 13},
    {"Button5", 216, 208, 75, 25},        {"Button2", 135, 208, 75, 25},
};

TControl* Find(TForm1* f, const char* name) {
  TControl* all[] = {f->PageControl1, f->Label1, f->Label2, f->Label3, f->DriveComboBox1,
                     f->DirectoryListBox1, f->Button3, f->Button7, f->Label5, f->Button11,
                     f->DriveComboBox2, f->DirectoryListBox2, f->Button1, f->Button6,
                     f->Button4, f->Label4, f->Button5, f->Button2};
  // A control named in kPlaces must be in this list too, or the lookup gives null and the test
  // stops at its ASSERT_TRUE.
  for (TControl* c : all)
    if (c->Name == name) return c;
  return nullptr;
}

LOGFONTA FontOf(HFONT font) {
  // Zeroed first, so that a failed GetObjectA leaves an empty face name and a weight of 0 for the
  // checks to reject.
  LOGFONTA lf = {};
  GetObjectA(font, sizeof(lf), &lf);
  return lf;
}

HFONT FontOf(HWND hwnd) { return reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0)); }

// Measures the font on a screen DC. The old font goes back in before the DC is released, so the
// measured font is not left selected.
int TextHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

struct Display {
  const char* name;
  int dpi;
};

void PrintTo(const Display& d, std::ostream* os) { *os << d.name; }

class Layout : public GuiTest, public ::testing::WithParamInterface<Display> {
 protected:
  // Static because FakeCaps is called through a plain function pointer and has no object to read
  // the value from.
  static inline int dpi_ = 96;
  static int WINAPI FakeCaps(HDC dc, int index) {
    return index == LOGPIXELSX || index == LOGPIXELSY ? dpi_ : ::GetDeviceCaps(dc, index);
  }
};

TEST_P(Layout, EveryControlSitsWhereTheScaledDescriptionPutsIt) {
  // The resolution and the replaced call must both be in place before StartDialog, which builds
  // the dialog that is measured.
  dpi_ = GetParam().dpi;
  Sys().GetDeviceCaps = FakeCaps;
  TForm1* f = StartDialog();

  const LOGFONTA font = FontOf(f->Font());
  EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
  // A negative height asks for the character height instead of the cell height. At 120 DPI, 11 *
  // 120 / 96 = 13.75 gives -14; at 192 DPI it is -22.
  EXPECT_EQ(font.lfHeight, -MulDiv(11, dpi_, 96)) << "character height";
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  const int textHeight = TextHeight(f->Font());
  // Scales by the height measured from the real font, not by the DPI ratio, as the two can differ
  // through rounding and the font's available sizes.
  auto scaled = [textHeight](int v) { return MulDiv(v, textHeight, 13); };

  RECT client;
  GetClientRect(f->Handle(), &client);
  EXPECT_EQ(client.right, scaled(326));
  EXPECT_EQ(client.bottom, scaled(332));

  for (const Place& p : kPlaces) {
    SCOPED_TRACE(p.name);
    TControl* c = Find(f, p.name);
    ASSERT_TRUE(c);
    RECT r;
    GetWindowRect(c->Handle(), &r);
    // Treats the rectangle as two points and turns both corners from screen to parent coordinates.
    MapWindowPoints(nullptr, GetParent(c->Handle()), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, scaled(p.left));
    EXPECT_EQ(r.top, scaled(p.top));
    if (p.width) {
      EXPECT_EQ(r.right - r.left, scaled(p.width));
    }
    if (p.height) {
      EXPECT_EQ(r.bottom - r.top, scaled(p.height));
    }

    // The inner call takes the window and asks for its font; the outer one takes that font and
    // reads its description.
    const LOGFONTA own = FontOf(FontOf(c->Handle()));
    EXPECT_STREQ(own.lfFaceName, font.lfFaceName);
    EXPECT_EQ(own.lfHeight, font.lfHeight);
    EXPECT_EQ(own.lfWeight, c == f->Button4 ? FW_BOLD : FW_NORMAL);
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, Layout,
                         ::testing::Values(Display{"At96Dpi", 96}, Display{"At120Dpi", 120},
                                           Display{"At192Dpi", 192}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
