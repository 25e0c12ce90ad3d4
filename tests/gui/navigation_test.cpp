// The wizard's pages, tab strip, focus, keyboard and closing.
#include "gui_fixture.h"

#include <commctrl.h>
#include "files/sysapi.h"

namespace {

class Navigation : public GuiTest {
 protected:
  // Expects a strip holding the current page's tab alone, so the selected index is 0 on each page.
  // The page is checked twice, by what is visible and by what the page control reports.
  void ExpectState(const char* moment, const std::string& tab, TTabSheet* page, HWND focus) {
    SCOPED_TRACE(moment);
    EXPECT_EQ(Tabs(), std::vector<std::string>{tab});
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_EQ(VisiblePage(), page);
    EXPECT_EQ(form_->PageControl1->ActivePage(), page);
    EXPECT_EQ(Focus(), focus);
  }
};

TEST_F(Navigation, EachStepLeavesItsPageTabAndFocus) {
  TForm1* f = StartDialog();
  ExpectState("first activation", "Components directory", f->TabSheet1, f->PageControl1->Handle());

  struct Step {
    const char* moment;
    // Pointers to members let the table name buttons and pages by themselves; they are applied to
    // the running form with f->* in the loop.
    TButton* TForm1::*button;
    const char* tab;
    TTabSheet* TForm1::*page;
  };
  const Step steps[] = {
      {"Next on page 1", &TForm1::Button3, "System directory", &TForm1::TabSheet2},
      {"Next on page 2", &TForm1::Button11, "Setup!", &TForm1::TabSheet3},
      {"Back on page 3", &TForm1::Button2, "System directory", &TForm1::TabSheet2},
      {"Back on page 2", &TForm1::Button1, "Components directory", &TForm1::TabSheet1},
      {"Next on page 1 again", &TForm1::Button3, "System directory", &TForm1::TabSheet2},
  };
  // One entry for each step, in the same order. Next leaves the focus on the dialog itself; Back
  // puts it on the first tab stop of the page it returns to, Button11 on page 2 and DriveComboBox1
  // on page 1.
  const HWND expectedFocus[] = {f->Handle(), f->Handle(), f->Button11->Handle(),
                                f->DriveComboBox1->Handle(), f->Handle()};
  // Each step starts from the page the one before it reached, so the rows cannot be reordered on
  // their own.
  for (size_t i = 0; i < std::size(steps); ++i) {
    TButton* button = f->*steps[i].button;
    button->SetFocus();  // as a click leaves it
    Click(button);
    ExpectState(steps[i].moment, steps[i].tab, f->*steps[i].page, expectedFocus[i]);
    EXPECT_FALSE(app_->Terminated());
  }
}

TEST_F(Navigation, KeysAfterNextOnPage1) {
  TForm1* f = StartDialog();
  Click(f->Button3);
  Press(VK_RETURN);
  EXPECT_EQ(VisiblePage(), f->TabSheet2) << "Enter with no control focused does nothing";
  EXPECT_EQ(Focus(), f->Handle());
  Press(VK_TAB);
  EXPECT_EQ(Focus(), f->PageControl1->Handle());

  // Back and Next again, to start Shift+Tab from the same state as Tab above: page 2 with the
  // focus on the dialog.
  Click(f->Button1);
  Click(f->Button3);
  Press(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(Focus(), f->Button6->Handle()) << "Shift+Tab goes to the page's last tab stop";
}

TEST_F(Navigation, EnterAfterBackOnPage3GoesToPage3Again) {
  TForm1* f = StartDialog();
  Click(f->Button3);
  Click(f->Button11);
  Click(f->Button2);
  // Button11 is page 2's Next, so Enter presses it and leads forward again.
  ASSERT_EQ(Focus(), f->Button11->Handle());
  Press(VK_RETURN);
  EXPECT_EQ(VisiblePage(), f->TabSheet3);
  EXPECT_EQ(Tabs(), std::vector<std::string>{"Setup!"});
}

TEST_F(Navigation, TabCyclesThroughStripAndCurrentPage) {
  TForm1* f = StartDialog();
  const std::vector<TControl*> page1 = {f->DriveComboBox1, f->DirectoryListBox1, f->Button3,
                                        f->Button7};
  // Page 2 starts with its Next button, before the drive and folder lists, so the order is not the
  // one seen on the screen.
  const std::vector<TControl*> page2 = {f->Button11, f->DriveComboBox2, f->DirectoryListBox2,
                                        f->Button1, f->Button6};
  const std::vector<TControl*> page3 = {f->Button4, f->Button5, f->Button2};
  // Starts at the tab strip, goes forward through the whole list and round to the strip, then
  // back. Both ways must meet the same controls, with nothing in between.
  auto check = [&](const char* name, const std::vector<TControl*>& order) {
    SCOPED_TRACE(name);
    f->PageControl1->SetFocus();
    for (TControl* c : order) {
      Press(VK_TAB);
      EXPECT_EQ(Focus(), c->Handle()) << c->Name;
    }
    Press(VK_TAB);
    EXPECT_EQ(Focus(), f->PageControl1->Handle()) << "the first follows the last";
    // Going backwards from the strip, the last control of the page comes first.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      Press(VK_TAB, {VK_SHIFT});
      EXPECT_EQ(Focus(), (*it)->Handle()) << (*it)->Name;
    }
  };
  check("page 1", page1);
  Click(f->Button3);
  check("page 2", page2);
  Click(f->Button11);
  check("page 3", page3);
}

struct EscapeCase {
  const char* name;
  int page;
  // Takes the form as an argument because the cases are built before any form exists.
  TControl* (*focus)(TForm1*);  // null: the dialog itself
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapeCloses : public GuiTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeCloses, FromEveryPageAndFocusButNotWithAModifier) {
  const EscapeCase& c = GetParam();
  TForm1* f = StartDialog();
  // The clicks add up: a case for page 3 passes through page 2 first.
  if (c.page >= 2) Click(f->Button3);
  if (c.page >= 3) Click(f->Button11);
  // Without a function the focus stays where the last click left it, which after Next is the
  // dialog.
  if (c.focus) c.focus(f)->SetFocus();
  // The modified keys come first, as plain Escape ends the program and nothing could be told apart
  // after it.
  for (int modifier : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
    Press(VK_ESCAPE, {modifier});
    EXPECT_FALSE(app_->Terminated()) << "Escape with modifier " << modifier;
  }
  Press(VK_ESCAPE);
  EXPECT_TRUE(app_->Terminated());
  EXPECT_TRUE(IsWindowVisible(f->Handle())) << "the dialog stays until the loop ends";
}

INSTANTIATE_TEST_SUITE_P(
    Focus, EscapeCloses,
    ::testing::Values(
        EscapeCase{"Page1TabStrip", 1, [](TForm1* f) -> TControl* { return f->PageControl1; }},
        EscapeCase{"Page1FolderList", 1,
                   [](TForm1* f) -> TControl* { return f->DirectoryListBox1; }},
        EscapeCase{"Page1Next", 1, [](TForm1* f) -> TControl* { return f->Button3; }},
        EscapeCase{"Page2Dialog", 2, nullptr},
        EscapeCase{"Page2FolderList", 2,
                   [](TForm1* f) -> TControl* { return f->DirectoryListBox2; }},
        EscapeCase{"Page3Dialog", 3, nullptr},
        EscapeCase{"Page3Back", 3, [](TForm1* f) -> TControl* { return f->Button2; }}),
    [](const auto& info) { return std::string(info.param.name); });

struct CloseCase {
  const char* name;
  // Called with the running form; a way may send its message at once or only post it.
  void (*close)(TForm1*);
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class Closing : public GuiTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(Closing, EndsTheProgram) {
  TForm1* f = StartDialog();
  GetParam().close(f);
  // Alt+F4 is posted, so it takes effect only once the messages are processed.
  Pump();
  EXPECT_TRUE(app_->Terminated());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Closing,
    ::testing::Values(
        CloseCase{"CancelOnPage1",
                  [](TForm1* f) { SendMessageA(f->Button7->Handle(), BM_CLICK, 0, 0); }},
        CloseCase{"SystemMenuClose",
                  [](TForm1* f) { SendMessageA(f->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        CloseCase{"CloseBox", [](TForm1* f) { SendMessageA(f->Handle(), WM_CLOSE, 0, 0); }},
        CloseCase{"AltF4",
                  [](TForm1* f) {
                    // Bit 29 of the last argument says that Alt is held, and the low word is a
                    // repeat count of 1. The key goes to the tab strip, so the case covers a key
                    // that arrives at a control and not at the dialog.
                    PostMessageA(f->PageControl1->Handle(), WM_SYSKEYDOWN, VK_F4, 0x20000001);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Navigation, QuitOnPage3Closes) {
  TForm1* f = StartDialog();
  Click(f->Button3);
  Click(f->Button11);
  Click(f->Button5);
  EXPECT_TRUE(app_->Terminated());
}

TEST_F(Navigation, TabStripOffersNoWayToAnotherPage) {
  TForm1* f = StartDialog();
  Click(f->Button3);
  // With the focus on the strip, the arrow keys, Home and End go straight to the control that
  // could change tabs.
  f->PageControl1->SetFocus();
  for (WPARAM key : {VK_LEFT, VK_RIGHT, VK_HOME, VK_END}) Press(key);
  Press(VK_TAB, {VK_CONTROL});
  Press(VK_TAB, {VK_CONTROL, VK_SHIFT});
  // The strip holds one tab, so this clicks the current page's own tab and must change nothing.
  ClickTab(0);
  EXPECT_EQ(VisiblePage(), f->TabSheet2);
  EXPECT_EQ(Tabs(), std::vector<std::string>{"System directory"});
  EXPECT_EQ(SelectedTab(), 0);
}

TEST_F(Navigation, DialogFrameAndDescription) {
  TForm1* f = StartDialog();
  EXPECT_EQ(f->Caption(), "Vardex Setup");
  const LONG style = GetWindowLongA(f->Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  // Fails if even one of the three bits is set.
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_TRUE(GetWindowLongA(f->Handle(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);

  // FALSE asks for the menu as the window has it; TRUE would put the standard one back and hide
  // any entries taken out.
  HMENU menu = GetSystemMenu(f->Handle(), FALSE);
  std::vector<UINT> commands;
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    if (UINT id = GetMenuItemID(menu, i); id != 0) commands.push_back(id);
  // Separators have the id 0 and are skipped above. The rest must be exactly Move and Close in
  // this order, so a Size, Minimize or Maximize entry fails the check.
  EXPECT_EQ(commands, (std::vector<UINT>{SC_MOVE, SC_CLOSE}));

  // Centred on the screen.
  RECT r;
  GetWindowRect(f->Handle(), &r);
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
  EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2);

  // The task-bar entry is the application window, with the title.
  EXPECT_EQ(GetWindow(f->Handle(), GW_OWNER), app_->Handle());
  char title[64] = {};
  // Read from the window itself and then compared with Title(), so the two must agree.
  GetWindowTextA(app_->Handle(), title, sizeof(title));
  EXPECT_EQ(std::string(title), app_->Title());

  struct Expected {
    TControl* control;
    const char* caption;
  };
  for (const Expected& e : std::initializer_list<Expected>{
           {f->Button3, "Next >>"}, {f->Button7, "Cancel"}, {f->Button11, "Next >>"},
           {f->Button1, "<< Back"}, {f->Button6, "Cancel"}, {f->Button4, "Run setup!"},
           {f->Button5, "Quit"}, {f->Button2, "<< Back"}, {f->Label4, "-"},
           {f->Label3, "Please select Vardex unzipped directory:"},
           {f->Label5, "Please select Windows System directory:"}}) {
    // Also read from the real windows, so that what is checked is the text Windows holds for each
    // control.
    char text[128] = {};
    GetWindowTextA(e.control->Handle(), text, sizeof(text));
    EXPECT_STREQ(text, e.caption) << e.control->Name;
  }
  EXPECT_TRUE(GetWindowLongA(f->Button4->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON);
  LOGFONTA bold = {};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(f->Button4->Handle(), WM_GETFONT, 0, 0)),
             sizeof(bold), &bold);
  EXPECT_EQ(bold.lfWeight, FW_BOLD);
}

}  // namespace

namespace {

// Stands in for the system call and fails as Windows does for a folder the user may not enter.
BOOL WINAPI RefuseChangeDirectory(LPCSTR) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

TEST_F(Navigation, ActivationStoppedByAnErrorLeavesAllTabsWorking) {
  ScopedSystemApi seam;
  // Replaced before StartDialog, so that the first activation already meets the refusal.
  Sys().SetCurrentDirectory = RefuseChangeDirectory;
  // Gives a fixed code, so calls made between the failure and the query cannot change what the
  // program reads.
  Sys().GetLastError = []() WINAPI { return static_cast<DWORD>(ERROR_ACCESS_DENIED); };
  // The error message opens during StartDialog, so the answers must be arranged before it.
  AnswerDialogs();
  TForm1* f = StartDialog();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].caption, app_->Title());
  EXPECT_EQ(Dialogs()[0].text, "File access denied.");
  // A normal start leaves one tab in the strip. Here the activation ended before that, and all
  // three are still there.
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"Components directory", "System directory", "Setup!"}));
  EXPECT_EQ(SelectedTab(), 0);
  EXPECT_EQ(VisiblePage(), f->TabSheet1);

  // Clicking a tab makes its page current.
  ClickTab(2);
  EXPECT_EQ(VisiblePage(), f->TabSheet3);
  EXPECT_EQ(SelectedTab(), 2);

  // The first navigation step leaves the target's tab alone, focus on its
  // first tab stop; from then on every step is as usual.
  f->Button2->SetFocus();
  // Button2 is Back on page 3, so this goes to page 2.
  Click(f->Button2);
  EXPECT_EQ(Tabs(), std::vector<std::string>{"System directory"});
  EXPECT_EQ(SelectedTab(), 0);
  EXPECT_EQ(VisiblePage(), f->TabSheet2);
  EXPECT_EQ(Focus(), f->Button11->Handle());
  Click(f->Button11);
  EXPECT_EQ(Tabs(), std::vector<std::string>{"Setup!"});
  EXPECT_EQ(Focus(), f->Handle());
}

}  // namespace

namespace {

TEST_F(Navigation, ComingBackToTheDialogIsNoNewActivation) {
  TForm1* f = StartDialog();
  Click(f->Button3);
  // Neither the dialog nor the strip, where starting or Next would leave the focus, so the check
  // below can tell a restored focus from a reset one.
  f->Button1->SetFocus();
  const std::string chosen = f->DirectoryListBox1->Directory();

  // Another top-level window takes the focus, then the dialog gets it back.
  HWND other = CreateWindowExA(0, "STATIC", "elsewhere", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                               nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(other);
  Pump();
  // Makes sure the dialog really lost the activation; otherwise the checks below would pass
  // without testing anything.
  EXPECT_NE(GetActiveWindow(), f->Handle());
  SetActiveWindow(f->Handle());
  Pump();
  // Destroyed only after the dialog is active again, so that Windows does not have to choose the
  // next active window itself.
  DestroyWindow(other);

  // A second run of the first activation would show page 1 and its tab here, with the focus on the
  // strip.
  EXPECT_EQ(VisiblePage(), f->TabSheet2);
  EXPECT_EQ(Tabs(), std::vector<std::string>{"System directory"});
  EXPECT_EQ(Focus(), f->Button1->Handle()) << "the focus returns where it was";
  EXPECT_EQ(f->DirectoryListBox1->Directory(), chosen);
}

}  // namespace
