// A page control: a tab strip (SysTabControl32) holding one child window per
// page. Each page has a tab-visible flag; the strip shows the tabs whose flag
// is set, in page order.
#pragma once

#include <vector>

#include "controls/control.h"

class TPageControl;

class TTabSheet : public TControl {
 public:
  TTabSheet(TControl* pageControl, const std::string& caption);

  TPageControl* PageControl() const;
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool visible);

 private:
  friend class TPageControl;
  bool tabVisible_ = true;
};

class TPageControl : public TControl {
 public:
  explicit TPageControl(TControl* parent);

  const std::vector<TTabSheet*>& Pages() const { return pages_; }
  TTabSheet* ActivePage() const { return active_; }
  // Makes a page current as the program does; its tab becomes the selected
  // one if it is shown, otherwise no tab is selected.
  void SetActivePage(TTabSheet* page);

  bool HandleDialogKey(WPARAM key) override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool HandleNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  friend class TTabSheet;
  void AddPage(TTabSheet* page);
  void TabVisibilityChanged(TTabSheet* page);
  // Shows `page` and hides the current one, moving the focus out of the hidden
  // page; null leaves no page current.
  void ChangeActivePage(TTabSheet* page);
  // Puts the strip's items and selection in line with the pages.
  void SyncTabs();
  void PlacePages();

  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
  TTabSheet* selected_ = nullptr;
};
