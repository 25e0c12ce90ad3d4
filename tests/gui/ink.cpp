/*
 * Turns drawn pixels into Ink and compares two of them, so a test can hold a control's painting
 * against text it draws itself. Controls and text are both drawn on a white Canvas, and InkIn then
 * cuts the dark pixels to their bounds. Because of that cut, only the shape counts and not its
 * place in the box.
 */
#include "ink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Equal channels below 128, so coloured pixels do not count. Outside the bitmap GetPixel gives
// CLR_INVALID, whose channels are all 255, and that is not dark either.
bool Dark(HDC dc, int x, int y) {
  const COLORREF c = GetPixel(dc, x, y);
  return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && GetRValue(c) < 128;
}

// Whether the code page spells `name` exactly.
bool Spellable(const std::wstring& name) {
  BOOL usedDefault = FALSE;
  char ansi[MAX_PATH];
  // Without best-fit mapping a lookalike letter is not accepted as a spelling, but sets the
  // default flag.
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, ansi, MAX_PATH, nullptr,
                      &usedDefault);
  return !usedDefault;
}

}  // namespace

Ink InkIn(HDC dc, RECT r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      // Yellow passes this test and grey cannot. A hit at x = 12 moves the left edge to 13, for
      // the rows below too.
      if (GetRValue(c) > GetBValue(c) + 60) r.left = std::max<LONG>(r.left, x + 1);
    }
  // The bounds start inside out, so with no dark pixel right stays at or below left and the ink is
  // empty. Right and bottom are exclusive: dark from 5 to 9 gives 5 and 10, a width of 5.
  int left = r.right, top = r.bottom, right = r.left, bottom = r.top;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (Dark(dc, x, y)) {
        left = std::min(left, x), right = std::max(right, x + 1);
        top = std::min(top, y), bottom = std::max(bottom, y + 1);
      }
  Ink ink;
  if (right <= left) return ink;
  ink.width = right - left;
  ink.height = bottom - top;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      ink.bits.push_back(Dark(dc, x, y));
      ink.count += ink.bits.back();
    }
  return ink;
}

int Difference(const Ink& a, const Ink& b) {
  int differ = 0;
  for (int y = 0; y < std::max(a.height, b.height); ++y)
    for (int x = 0; x < std::max(a.width, b.width); ++x) {
      // Beyond its own size an ink counts as unset, so the larger one's extra dark pixels are
      // differences.
      const bool p = x < a.width && y < a.height && a.bits[static_cast<size_t>(y * a.width + x)];
      const bool q = x < b.width && y < b.height && b.bits[static_cast<size_t>(y * b.width + x)];
      differ += p != q;
    }
  return differ;
}

Canvas::Canvas(int width, int height) {
  HDC screen = GetDC(nullptr);
  dc_ = CreateCompatibleDC(screen);
  bitmap_ = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  old_ = SelectObject(dc_, bitmap_);
  const RECT all = {0, 0, width, height};
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

Canvas::~Canvas() {
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

Ink PrintedInk(HWND control) {
  RECT client;
  GetClientRect(control, &client);
  Canvas canvas(client.right, client.bottom);
  SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()),
               PRF_CLIENT | PRF_ERASEBKGND);
  return InkIn(canvas.dc(), client);
}

Ink EntryInk(HWND list, int index) {
  RECT client, item;
  GetClientRect(list, &client);
  // Scrolled first, since the entry's rectangle depends on the scroll position.
  SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
  SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  Canvas canvas(client.right, client.bottom);
  SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()),
               PRF_CLIENT | PRF_ERASEBKGND);
  return InkIn(canvas.dc(), item);
}

Ink TextInk(HFONT font, const std::wstring& text, int width, int height, UINT format) {
  Canvas canvas(width, height);
  HGDIOBJ old = SelectObject(canvas.dc(), font);
  std::vector<WORD> glyphs(text.size());
  GetGlyphIndicesW(canvas.dc(), text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                   GGI_MARK_NONEXISTING_GLYPHS);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= L' ') {  // line ends are no letters
      EXPECT_NE(glyphs[i], 0xFFFF) << "no letter " << static_cast<int>(text[i]) << " in the face";
    }
  }
  RECT box = {0, 0, width, height};
  SetBkMode(canvas.dc(), TRANSPARENT);
  DrawTextW(canvas.dc(), text.c_str(), -1, &box, format);
  // Deselected so that the caller, who owns the font, can delete it.
  SelectObject(canvas.dc(), old);
  return InkIn(canvas.dc(), box);
}

Ink ExpectedEntryInk(HWND list, const std::wstring& name) {
  LOGFONTW face = {};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)), sizeof(face), &face);
  if (!Spellable(name)) lstrcpyW(face.lfFaceName, L"Microsoft Sans Serif");
  HFONT font = CreateFontIndirectW(&face);
  const Ink ink = TextInk(font, name, 400, 40, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  DeleteObject(font);
  return ink;
}
