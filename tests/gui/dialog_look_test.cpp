// What the dialog draws: the font its layout is designed for, and the
// progress line with paths of any length.
#include "gui_fixture.h"

namespace {

class DialogLook : public GuiTest {};

// Every layout value is designed for MS Sans Serif with a text height of 13
// pixels at 96 DPI; a substitute face would have other metrics.
TEST_F(DialogLook, DialogFontIsTheFaceAskedForThirteenPixelsHigh) {
  TForm1* f = StartDialog();
  HDC dc = GetDC(f->Handle());
  ASSERT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96) << "the test display runs at 96 DPI";
  for (TControl* c : std::initializer_list<TControl*>{f->Label3, f->Label4, f->Button3}) {
    SCOPED_TRACE(c->Name);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(c->Handle(), WM_GETFONT, 0, 0)));
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof(face), face);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    EXPECT_STREQ(face, "MS Sans Serif");
    EXPECT_EQ(tm.tmHeight, 13);
  }
  ReleaseDC(f->Handle(), dc);
}

// Dark pixels of `label` as drawn, counted per column.
std::vector<int> InkColumns(HWND label) {
  RECT r;
  GetClientRect(label, &r);
  HDC screen = GetDC(label);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
  HGDIOBJ old = SelectObject(dc, bitmap);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  SendMessageA(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  std::vector<int> columns(r.right);
  for (int x = 0; x < r.right; ++x)
    for (int y = 0; y < r.bottom; ++y) {
      const COLORREF c = GetPixel(dc, x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96) ++columns[x];
    }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(label, screen);
  return columns;
}

int Sum(const std::vector<int>& v, size_t from, size_t to) {
  int sum = 0;
  for (size_t i = from; i < to; ++i) sum += v[i];
  return sum;
}

TEST_F(DialogLook, ProgressLineKeepsTheStartAndTheFileNameOfALongPath) {
  TLabel* label = StartDialog()->Label4;
  // Letters at both ends, a long folder name of light dots between them: cut
  // at both ends, the line would show only dots.
  const std::string path = "C:\\MMMMMMMM\\" + std::string(160, '.') + "\\MMMMMMMM.bpl";
  label->SetCaption(path);
  label->Update();
  char text[512] = {};
  GetWindowTextA(label->Handle(), text, sizeof(text));
  EXPECT_EQ(text, path) << "the window text is the whole path";

  const std::vector<int> ink = InkColumns(label->Handle());
  const size_t quarter = ink.size() / 4;
  const int start = Sum(ink, 0, quarter), end = Sum(ink, ink.size() - quarter, ink.size());
  const int middleInk = Sum(ink, quarter, ink.size() - quarter) / 2;
  EXPECT_GT(start, 2 * middleInk) << "the drive and first folder are in view";
  EXPECT_GT(end, 2 * middleInk) << "the file name is in view";
}

TEST_F(DialogLook, ProgressLineCentresAPathThatFits) {
  TLabel* label = StartDialog()->Label4;
  label->SetCaption("C:\\lib\\vardexrt.bpl");
  label->Update();
  const std::vector<int> ink = InkColumns(label->Handle());
  size_t first = 0, last = ink.size();
  while (first < ink.size() && ink[first] == 0) ++first;
  while (last > first && ink[last - 1] == 0) --last;
  ASSERT_LT(first, last) << "the path is drawn";
  const int left = static_cast<int>(first), right = static_cast<int>(ink.size() - last);
  EXPECT_GT(left, 40);
  EXPECT_NEAR(left, right, 3);
}

}  // namespace
