// The small pictures of the file controls, drawn with GDI into a square box:
// folders (open, current, closed) and drive types.
#pragma once

#include <windows.h>

#include <functional>

#include "files/dirrules.h"

void DrawFolderPicture(HDC dc, const RECT& box, FolderPicture picture);
void DrawDrivePicture(HDC dc, const RECT& box, DriveKind kind);

// One owner-drawn entry of a file control: the background of its state, a
// square picture box of `side` pixels whose left edge is `pictureLeft` from the
// item's, vertically centred, the text after it, and the focus rectangle.
// Without a picture only the background and the focus are drawn. A text
// `outsideCodePage` (a name the code page cannot spell) is drawn in a face
// that has its letters.
void DrawFileItem(const DRAWITEMSTRUCT& item, int pictureLeft, int side,
                  const std::function<void(HDC, const RECT&)>& picture, const wchar_t* text,
                  bool outsideCodePage = false);

// The owner-draw requests that a file control's parent reflects to it:
// WM_MEASUREITEM is answered with `itemHeight` pixels for an entry and
// `fieldHeight` for a selector's selection field (item -1), WM_DRAWITEM goes
// to `draw`. Returns true, with the result in `result`, when `msg` was one
// of them.
bool AnswerOwnerDraw(UINT msg, LPARAM lParam, int itemHeight, int fieldHeight,
                     const std::function<void(const DRAWITEMSTRUCT&)>& draw, LRESULT& result);
