// What a control draws, seen coarsely: its dark grey pixels (text in the
// window-text colour), cut to their bounds, to compare with text that the
// test draws itself in the control's own font.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct Ink {
  int width = 0, height = 0;
  std::vector<bool> bits;
  int count = 0;
};

// The ink inside `r`, right of any yellow or brown (a folder's picture,
// which the text never has).
Ink InkIn(HDC dc, RECT r);

// Pixels set in one ink and not in the other, the two laid on each other at
// their top left corners.
int Difference(const Ink& a, const Ink& b);

// A memory bitmap of the screen's kind, white.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// The ink of `control` as it paints its client area (WM_PRINTCLIENT).
Ink PrintedInk(HWND control);

// The ink of entry `index` of a folder list as it paints it, scrolled into
// view.
Ink EntryInk(HWND list, int index);

// `text` drawn by the test in black on white in `font`, into a box of
// `width` x `height` pixels with the DrawText `format` given. A face without
// one of its letters fails the test: it would draw boxes.
Ink TextInk(HFONT font, const std::wstring& text, int width, int height, UINT format);

// The ink of `name` as a folder list's entry should draw it: in the list's
// face where the code page spells it, else in that face's outline twin.
Ink ExpectedEntryInk(HWND list, const std::wstring& name);
