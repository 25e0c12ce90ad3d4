/*
 * Draws the rows of owner-drawn lists with plain GDI calls: background, small picture, text and
 * focus frame. AnswerOwnerDraw takes the two owner-draw messages and hands a draw request to the
 * control's callback, which picks the entry and calls DrawFileItem; that in turn calls back for
 * the picture with a square box. The pictures are shapes on a 16 x 16 grid that Canvas scales to
 * the box. The device context is borrowed, so replaced pens, brushes and fonts are put back.
 */
#include "controls/fileglyphs.h"

#include <initializer_list>
#include <vector>

namespace {

// Maps the points of a 16 x 16 design onto the box.
class Canvas {
 public:
  Canvas(HDC dc, const RECT& box) : dc_(dc), box_(box) {}

  // Integer division rounds down: in a box 24 pixels wide, x = 8 lands on 12 and x = 1 on 1. Equal
  // design points give equal pixels, so shapes that share an edge still meet at other sizes.
  POINT At(int x, int y) const {
    const int w = box_.right - box_.left, h = box_.bottom - box_.top;
    return {box_.left + x * w / 16, box_.top + y * h / 16};
  }

  void Polygon(std::initializer_list<POINT> design, COLORREF fill, COLORREF line) const {
    std::vector<POINT> points;
    for (const POINT& p : design) points.push_back(At(p.x, p.y));
    Draw(fill, line, [&] { ::Polygon(dc_, points.data(), static_cast<int>(points.size())); });
  }

  void Rect(int l, int t, int r, int b, COLORREF fill, COLORREF line) const {
    const POINT a = At(l, t), z = At(r, b);
    Draw(fill, line, [&] { Rectangle(dc_, a.x, a.y, z.x, z.y); });
  }

  void Ellipse(int l, int t, int r, int b, COLORREF fill, COLORREF line) const {
    const POINT a = At(l, t), z = At(r, b);
    Draw(fill, line, [&] { ::Ellipse(dc_, a.x, a.y, z.x, z.y); });
  }

  void Line(int x0, int y0, int x1, int y1, COLORREF line) const {
    HPEN pen = CreatePen(PS_SOLID, 1, line);
    HGDIOBJ old = SelectObject(dc_, pen);
    const POINT a = At(x0, y0), z = At(x1, y1);
    MoveToEx(dc_, a.x, a.y, nullptr);
    LineTo(dc_, z.x, z.y);
    SelectObject(dc_, old);
    DeleteObject(pen);
  }

 private:
  template <class F>
  void Draw(COLORREF fill, COLORREF line, F shape) const {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, line);
    HGDIOBJ oldBrush = SelectObject(dc_, brush);
    HGDIOBJ oldPen = SelectObject(dc_, pen);
    shape();
    // The old pen and brush go back first, because a GDI object must not be deleted while it is
    // selected into a device context.
    SelectObject(dc_, oldPen);
    SelectObject(dc_, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  }

  HDC dc_;
  RECT box_;
};

const COLORREF kOutline = RGB(128, 96, 0);
const COLORREF kFolder = RGB(240, 200, 80);
const COLORREF kFolderFront = RGB(255, 232, 150);
const COLORREF kPaper = RGB(255, 255, 255);
const COLORREF kMetal = RGB(192, 192, 192);
const COLORREF kDark = RGB(64, 64, 64);

const wchar_t kNamesFace[] = L"Microsoft Sans Serif";

}  // namespace

void DrawFolderPicture(HDC dc, const RECT& box, FolderPicture picture) {
  const Canvas c(dc, box);
  // The back of the folder with its tab.
  c.Polygon({{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 14}, {1, 14}}, kFolder, kOutline);
  // Shapes are painted back to front. A closed folder needs only a seam line and ends here;
  // otherwise the flap comes last and covers the lower part of the current folder's sheet, from 8
  // down.
  if (picture == FolderPicture::Closed) {
    c.Line(1, 6, 14, 6, kOutline);
    return;
  }
  // The current folder has a sheet in it, so it stands out of the chain.
  if (picture == FolderPicture::Current) c.Rect(4, 2, 12, 10, kPaper, kDark);
  // The front flap, tilted open.
  c.Polygon({{3, 8}, {15, 8}, {13, 14}, {1, 14}}, kFolderFront, kOutline);
}

void DrawDrivePicture(HDC dc, const RECT& box, DriveKind kind) {
  const Canvas c(dc, box);
  switch (kind) {
    case DriveKind::Removable:
      c.Rect(2, 2, 14, 14, RGB(48, 64, 128), kDark);
      c.Rect(5, 2, 11, 6, kMetal, kDark);
      c.Rect(4, 9, 12, 14, kPaper, kDark);
      break;
    case DriveKind::Fixed:
      c.Rect(1, 5, 15, 12, kMetal, kDark);
      c.Rect(11, 8, 13, 10, RGB(0, 192, 0), RGB(0, 128, 0));
      break;
    case DriveKind::Network:
      c.Rect(1, 2, 15, 9, kMetal, kDark);
      c.Rect(11, 5, 13, 7, RGB(0, 192, 0), RGB(0, 128, 0));
      c.Line(8, 9, 8, 13, kDark);
      c.Line(2, 13, 15, 13, kDark);
      break;
    case DriveKind::CdRom:
      c.Ellipse(1, 1, 15, 15, kMetal, kDark);
      c.Ellipse(6, 6, 10, 10, kPaper, kDark);
      break;
    case DriveKind::RamDisk:
      c.Rect(2, 4, 14, 12, RGB(0, 112, 64), kDark);
      // x takes 3, 6, 9 and 12, which gives four pins above the body and four below.
      for (int x = 3; x <= 13; x += 3) {
        c.Line(x, 2, x, 4, kDark);
        c.Line(x, 12, x, 14, kDark);
      }
      break;
  }
}

void DrawFileItem(const DRAWITEMSTRUCT& item, int pictureLeft, int side,
                  const std::function<void(HDC, const RECT&)>& picture, const wchar_t* text,
                  bool outsideCodePage) {
  HDC dc = item.hDC;
  const RECT& r = item.rcItem;
  const bool selected = item.itemState & ODS_SELECTED;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (picture) {
    // Centred in height: in a row of 20, a side of 16 starts 2 pixels down. With pictureLeft 2,
    // the text then begins at 2 + 16 + 3 = 21.
    RECT box = {r.left + pictureLeft, r.top + (r.bottom - r.top - side) / 2, 0, 0};
    box.right = box.left + side;
    box.bottom = box.top + side;
    picture(dc, box);
    RECT textBox = {box.right + 3, r.top, r.right, r.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // DT_NOPREFIX shows an ampersand in a name as it is, instead of underlining the next letter.
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
    if (outsideCodePage) {
      // The dialog's face may be a bitmap font with the code page's letters
      // alone (MS Sans Serif is); its outline twin, of the same size and
      // character set, has the letters (and the links to other scripts'
      // fonts) that a name from outside the code page needs.
      LOGFONTW face = {};
      GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof(face), &face);
      // Only the face name is replaced; height, weight and character set stay those of the font in
      // use.
      lstrcpynW(face.lfFaceName, kNamesFace, LF_FACESIZE);
      font = CreateFontIndirectW(&face);
      old = SelectObject(dc, font);
    }
    DrawTextW(dc, text, -1, &textBox, format);
    if (font) {
      SelectObject(dc, old);
      DeleteObject(font);
    }
  }
  // DrawFocusRect inverts pixels, so a second call on the same row would erase the frame; the fill
  // at the start of each draw clears the old one.
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

bool AnswerOwnerDraw(UINT msg, LPARAM lParam, int itemHeight, int fieldHeight,
                     const std::function<void(const DRAWITEMSTRUCT&)>& draw, LRESULT& result) {
  switch (msg) {
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // Item -1 is a combo box's selection field, which may be lower than the list rows: the drive
      // selector gives 13 and 16 before scaling. The folder list passes one height for both.
      mis->itemHeight = static_cast<UINT>(mis->itemID == static_cast<UINT>(-1) ? fieldHeight
                                                                               : itemHeight);
      break;
    }
    case WM_DRAWITEM:
      draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      break;
    default:
      return false;
  }
  result = TRUE;
  return true;
}
