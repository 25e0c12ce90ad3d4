// A static text that never takes the focus: one line, or a word-wrapped
// block.
//
// A caption may change far more often than a screen can show (a run reports
// every file it visits): the window text, and with it the picture, follows
// the caption at most 25 times a second, and catches up within that delay
// on its own.
#pragma once

#include "controls/control.h"

class TLabel : public TControl {
 public:
  enum class Align { Left, Center };
  enum class Wrap { OneLine, Words };
  TLabel(TControl* parent, const std::string& caption, Align align = Align::Left,
         Wrap wrap = Wrap::OneLine);

  // Places the label in layout pixels; a width of 0 sizes it to its text.
  void Place(int left, int top, int width, int height);

  std::string Caption() const override { return caption_; }
  void SetCaption(const std::string& text) override;
  // Shows the current caption now.
  void Update();
  // A caption wider than the label is drawn with "..." in the middle of the
  // path, keeping its start and its last part (the file name) in view; the
  // caption and window text stay whole.
  void EllipsizePaths();
  // How many times the window text was changed, each a repaint.
  int PaintCount() const { return paintCount_; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowCaption();

  std::string caption_;
  DWORD shownAt_ = 0;  // tick count: compared by unsigned difference, right across its wrap
  bool pending_ = false;
  bool timerRunning_ = false;
  int paintCount_ = 0;
};
