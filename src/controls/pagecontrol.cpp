/*
 * Keeps a tab strip and its child pages in step through two pointers: active_ is the page on view,
 * selected_ the page whose tab is highlighted. They differ when a page without a shown tab is made
 * current, as no tab is then selected. Program calls and Ctrl+Tab update the pointers, rebuild the
 * strip in SyncTabs and swap the pages in ChangeActivePage. A click has already moved the strip's
 * own selection, so it goes straight to ChangeActivePage.
 */
#include "controls/pagecontrol.h"

#include <commctrl.h>

#include "controls/form.h"

namespace {

const char kSheetClass[] = "TTabSheet";

}  // namespace

TTabSheet::TTabSheet(TControl* pageControl, const std::string& caption) : TControl(pageControl) {
  RegisterOwnClass(kSheetClass, GetSysColorBrush(COLOR_BTNFACE), nullptr);
  CreateOwn(kSheetClass, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
            caption, pageControl->Handle());
  SetFont(Form()->Font());
  // Comes last because AddPage reads the caption, sizes the page and may show it, all of which
  // need the window created above.
  PageControl()->AddPage(this);
}

TPageControl* TTabSheet::PageControl() const { return static_cast<TPageControl*>(Parent()); }

void TTabSheet::SetTabVisible(bool visible) {
  if (tabVisible_ == visible) return;
  tabVisible_ = visible;
  PageControl()->TabVisibilityChanged(this);
}

TPageControl::TPageControl(TControl* parent) : TControl(parent) {
  // The tab strip's window class comes with the common controls.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TAB_CLASSES};
    return InitCommonControlsEx(&icc);
  }();
  (void)registered;
  TabStop = true;
  CreateStandard(WC_TABCONTROLA,
                 WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TCS_MULTILINE, 0,
                 "");
}

void TPageControl::AddPage(TTabSheet* page) {
  pages_.push_back(page);
  if (!active_) {
    active_ = page;
    page->SetVisible(true);
  }
  if (!selected_) selected_ = active_;
  SyncTabs();
}

void TPageControl::SetActivePage(TTabSheet* page) {
  ChangeActivePage(page);
  selected_ = page && page->tabVisible_ ? page : nullptr;
  SyncTabs();
}

void TPageControl::TabVisibilityChanged(TTabSheet* page) {
  // Hiding the selected tab does not pass the selection to a neighbour: nothing is selected and no
  // page stays current. Showing a tab while none is selected selects it and brings up its page.
  if (!page->tabVisible_ && selected_ == page) selected_ = nullptr;
  if (page->tabVisible_ && !selected_) selected_ = page;
  SyncTabs();
  ChangeActivePage(selected_);
}

void TPageControl::ChangeActivePage(TTabSheet* page) {
  if (page == active_) return;
  TTabSheet* previous = active_;
  // Has to be asked before any page is shown or hidden. The new page is shown before the focus
  // moves, so that its controls can take it, and the old one is hidden last, when the focus has
  // left it.
  const bool focusInPrevious = previous && previous->ContainsFocus();
  active_ = page;
  if (page) page->SetVisible(true);
  if (focusInPrevious) {
    TControl* first = nullptr;
    if (page) {
      std::vector<TControl*> order;
      page->CollectTabOrder(order);
      for (TControl* c : order)
        if (!first && c->TabStop && c->CanFocus()) first = c;
    }
    if (first) first->SetFocus();
    else Form()->FocusSelf();
  }
  if (previous) previous->SetVisible(false);
}

void TPageControl::SyncTabs() {
  SendMessageA(Handle(), TCM_DELETEALLITEMS, 0, 0);
  // Counts shown tabs, not positions in pages_: with the middle one of three pages hidden, the
  // third gets index 1. An index of -1 leaves the strip without a selection.
  int index = 0, selectedIndex = -1;
  for (TTabSheet* page : pages_) {
    if (!page->tabVisible_) continue;
    std::string caption = page->Caption();
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = &caption[0];
    SendMessageA(Handle(), TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    if (page == selected_) selectedIndex = index;
    ++index;
  }
  SendMessageA(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(selectedIndex), 0);
  // The strip is multiline, so a changed set of tabs can change the number of rows and with it the
  // area left for the pages.
  PlacePages();
}

void TPageControl::PlacePages() {
  RECT r;
  GetClientRect(Handle(), &r);
  // FALSE turns the strip's client rectangle into the area inside it. Hidden pages are sized too,
  // so they fit as soon as they are shown.
  SendMessageA(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  for (TTabSheet* page : pages_) page->SetBounds(r);
}

bool TPageControl::HandleDialogKey(WPARAM key) {
  // Ctrl+Tab and Ctrl+Shift+Tab step through the tabs on the strip.
  if (key != VK_TAB || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
  std::vector<TTabSheet*> shown;
  for (TTabSheet* page : pages_)
    if (page->tabVisible_) shown.push_back(page);
  if (shown.size() < 2) return true;
  const int n = static_cast<int>(shown.size());
  int at = 0;
  for (int i = 0; i < n; ++i)
    if (shown[static_cast<size_t>(i)] == selected_) at = i;
  // A step of n - 1 is one step back without a negative remainder: from tab 0 of 3, (0 + 2) % 3
  // gives 2.
  const int step = GetKeyState(VK_SHIFT) < 0 ? n - 1 : 1;
  selected_ = shown[static_cast<size_t>((at + step) % n)];
  SyncTabs();
  ChangeActivePage(selected_);
  return true;
}

LRESULT TPageControl::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = TControl::HandleMessage(msg, wParam, lParam);
  if (msg == WM_SIZE) PlacePages();
  return result;
}

bool TPageControl::HandleNotification(UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
  if (msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != TCN_SELCHANGE) return false;
  // The user picked a tab: its page becomes current.
  const int index = static_cast<int>(SendMessageA(Handle(), TCM_GETCURSEL, 0, 0));
  selected_ = nullptr;
  // The reverse of the count in SyncTabs: i advances on shown tabs alone, and an index of -1
  // matches no page.
  int i = 0;
  for (TTabSheet* page : pages_)
    if (page->tabVisible_ && i++ == index) selected_ = page;
  ChangeActivePage(selected_);
  result = 0;
  return true;
}
