#include "wizard/umain.h"

#include <cstring>
#include <variant>

#include "base/strutils.h"
#include "controls/application.h"
#include "controls/msgdialog.h"
#include "files/fileholders.h"
#include "files/fileops.h"
#include "files/filesearch.h"
#include "files/foldernames.h"
#include "files/names.h"
#include "files/packagecopy.h"
#include "files/packageinfo.h"
#include "files/samefile.h"
#include "files/sysapi.h"
#include "files/userhive.h"
#include "wizard/ideoffer.h"
#include "wizard/ideregister.h"

TForm1* Form1 = nullptr;

namespace {

// The dialog description. Places and sizes are layout pixels of a 96-DPI
// display; a width of 0 sizes a label to its text.

using Handler = void (TForm1::*)(TObject*);
using Slot = std::variant<TLabel * TForm1::*, TButton * TForm1::*, TDriveComboBox * TForm1::*,
                          TDirectoryListBox * TForm1::*>;

// kPathEllipsis: a label showing paths keeps their start and file name in view.
enum Flags : unsigned {
  kNone = 0,
  kDefault = 1,
  kCancel = 2,
  kBold = 4,
  kCentered = 8,
  kPathEllipsis = 16
};

struct ControlRow {
  Slot slot;
  const char* name;
  const char* caption;
  int left, top, width, height;
  int tabOrder;  // -1: never takes the focus
  unsigned flags;
  Handler onClick;
};

const ControlRow kDialogRows[] = {
    {&TForm1::Label1, "Label1", "Vardex components (c) the Vardex project", 7, 288, 0, 13, -1,
     kNone, nullptr},
    {&TForm1::Label2, "Label2", "https://vardex.example.com", 7, 312, 0, 13, -1, kNone, nullptr},
};

const ControlRow kPage1Rows[] = {
    {&TForm1::Label3, "Label3", "Please select Vardex unzipped directory:", 8, 16, 0, 13, -1, kNone,
     nullptr},
    {&TForm1::DriveComboBox1, "DriveComboBox1", "", 8, 40, 284, 19, 0, kNone, nullptr},
    {&TForm1::DirectoryListBox1, "DirectoryListBox1", "", 8, 64, 284, 129, 1, kNone, nullptr},
    {&TForm1::Button3, "Button3", "Next >>", 216, 208, 75, 25, 2, kNone, &TForm1::Button3Click},
    {&TForm1::Button7, "Button7", "Cancel", 8, 208, 75, 25, 3, kCancel, &TForm1::Button5Click},
};

const ControlRow kPage2Rows[] = {
    {&TForm1::Label5, "Label5", "Please select Windows System directory:", 8, 16, 0, 13, -1, kNone,
     nullptr},
    {&TForm1::Button11, "Button11", "Next >>", 216, 208, 75, 25, 0, kNone, &TForm1::Button11Click},
    {&TForm1::DriveComboBox2, "DriveComboBox2", "", 8, 40, 233, 19, 1, kNone, nullptr},
    {&TForm1::DirectoryListBox2, "DirectoryListBox2", "", 8, 64, 233, 129, 2, kNone, nullptr},
    {&TForm1::Button1, "Button1", "<< Back", 135, 208, 75, 25, 3, kNone, &TForm1::Button1Click},
    {&TForm1::Button6, "Button6", "Cancel", 8, 208, 75, 25, 4, kCancel, &TForm1::Button5Click},
};

const ControlRow kPage3Rows[] = {
    {&TForm1::Button4, "Button4", "Run setup!", 10, 115, 279, 46, 0, kDefault | kBold,
     &TForm1::Button4Click},
    {&TForm1::Label4, "Label4", "-", 8, 172, 281, 13, -1, kCentered | kPathEllipsis, nullptr},
    {&TForm1::Button5, "Button5", "Quit", 216, 208, 75, 25, 1, kCancel, &TForm1::Button5Click},
    {&TForm1::Button2, "Button2", "<< Back", 135, 208, 75, 25, 2, kNone, &TForm1::Button3Click},
};

// Each drive selector moves the folder list below it.
struct DriveLink {
  TDriveComboBox* TForm1::*selector;
  TDirectoryListBox* TForm1::*list;
};

const DriveLink kDriveLinks[] = {
    {&TForm1::DriveComboBox1, &TForm1::DirectoryListBox1},
    {&TForm1::DriveComboBox2, &TForm1::DirectoryListBox2},
};

struct PageRow {
  TTabSheet* TForm1::*sheet;
  const char* name;
  const char* caption;
  const ControlRow* rows;
  size_t count;
};

template <size_t N>
constexpr PageRow Page(TTabSheet* TForm1::*sheet, const char* name, const char* caption,
                       const ControlRow (&rows)[N]) {
  return {sheet, name, caption, rows, N};
}

const PageRow kPages[] = {
    Page(&TForm1::TabSheet1, "TabSheet1", "Components directory", kPage1Rows),
    Page(&TForm1::TabSheet2, "TabSheet2", "System directory", kPage2Rows),
    Page(&TForm1::TabSheet3, "TabSheet3", "Setup!", kPage3Rows),
};

// Creates the control of one row as a child of `parent`.
TControl* MakeControl(TForm1& form, TControl* parent, const ControlRow& row) {
  struct Maker {
    TForm1& form;
    TControl* parent;
    const ControlRow& row;
    TControl* operator()(TLabel* TForm1::*slot) const {
      auto* label = form.Make<TLabel>(
          parent, row.caption, row.flags & kCentered ? TLabel::Align::Center : TLabel::Align::Left);
      label->Place(row.left, row.top, row.width, row.height);
      if (row.flags & kPathEllipsis) label->EllipsizePaths();
      return form.*slot = label;
    }
    TControl* operator()(TButton* TForm1::*slot) const {
      const ButtonRole role = row.flags & kDefault  ? ButtonRole::Default
                              : row.flags & kCancel ? ButtonRole::Cancel
                                                    : ButtonRole::Plain;
      auto* button = form.Make<TButton>(parent, row.caption, role);
      if (row.flags & kBold) button->SetFont(form.BoldFont());
      if (row.onClick) {
        TForm1* f = &form;
        Handler h = row.onClick;
        button->OnClick = [f, h](TObject* sender) { (f->*h)(sender); };
      }
      return form.*slot = button;
    }
    TControl* operator()(TDriveComboBox* TForm1::*slot) const {
      return form.*slot = form.Make<TDriveComboBox>(parent);
    }
    TControl* operator()(TDirectoryListBox* TForm1::*slot) const {
      return form.*slot = form.Make<TDirectoryListBox>(parent);
    }
  };
  TControl* control = std::visit(Maker{form, parent, row}, row.slot);
  control->Name = row.name;
  control->TabOrder = row.tabOrder < 0 ? 0 : row.tabOrder;
  if (row.width > 0 && !std::holds_alternative<TLabel * TForm1::*>(row.slot))
    control->SetDesignBounds(row.left, row.top, row.width, row.height);
  return control;
}

}  // namespace

TForm1::TForm1() {
  Name = "Form1";
  SetCaption("Vardex Setup");
  SetDesignClientSize(326, 332);
  OnActivate = [this](TObject* sender) { FormActivate(sender); };

  for (const ControlRow& row : kDialogRows) MakeControl(*this, this, row);
  PageControl1 = Make<TPageControl>(this);
  PageControl1->Name = "PageControl1";
  PageControl1->SetDesignBounds(8, 16, 305, 265);
  for (const PageRow& page : kPages) {
    TTabSheet* sheet = Make<TTabSheet>(PageControl1, page.caption);
    sheet->Name = page.name;
    this->*page.sheet = sheet;
  }
  for (const PageRow& page : kPages)
    for (size_t i = 0; i < page.count; ++i) MakeControl(*this, this->*page.sheet, page.rows[i]);
  for (const DriveLink& link : kDriveLinks) (this->*link.list)->SetDriveCombo(this->*link.selector);
}

// Navigation: the target page becomes current, then its tab alone is shown.
void TForm1::SwitchPage(TTabSheet* target) {
  PageControl1->SetActivePage(target);
  TabSheet1->SetTabVisible(target == TabSheet1);
  TabSheet2->SetTabVisible(target == TabSheet2);
  TabSheet3->SetTabVisible(target == TabSheet3);
}

void TForm1::Button3Click(TObject*) { SwitchPage(TabSheet2); }

void TForm1::Button11Click(TObject*) { SwitchPage(TabSheet3); }

void TForm1::Button1Click(TObject*) { SwitchPage(TabSheet1); }

void TForm1::Button5Click(TObject*) { Close(); }

void TForm1::FormActivate(TObject*) {
  // A query that fails (0) or whose answer does not fit the buffer (the size
  // it needs, 260 or more) skips that list's step and leaves the list on its
  // folder: half a path is never opened. So does a folder whose name the
  // code page cannot spell and that has no short name either: a look-alike
  // spelling would open another folder. I/O errors end the handler.
  const auto usable = [](DWORD length, const wchar_t* buffer) {
    const std::string path = length > 0 && length < 260 ? AnsiPath(buffer) : std::string();
    return path.size() < 260 ? path : std::string();
  };
  wchar_t buffer[261];
  std::string path = usable(Sys().GetCurrentDirectory(260, buffer), buffer);
  if (!path.empty()) DirectoryListBox1->SetDirectory(path + "\\..");
  path = usable(Sys().GetSystemDirectory(buffer, 260), buffer);
  if (!path.empty()) DirectoryListBox2->SetDirectory(path);
  TabSheet1->SetTabVisible(true);
  TabSheet2->SetTabVisible(false);
  TabSheet3->SetTabVisible(false);
}

// The setup run.

namespace {

// A package that another program holds for a moment is tried again once,
// after this long for all of them.
constexpr DWORD kHoldPause = 1000;

// Whether a copy that failed with `error` may have met a file that another
// program has open.
bool MayBeInUse(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
}

// Whether a copy that failed with `error` may go through once a program that
// has `target` open lets go of it, as one that holds it for a moment (a virus
// scanner, an indexer) soon does: a folder in the package's place will not.
bool MayBeHeld(DWORD error, const std::string& target) {
  if (!MayBeInUse(error)) return false;
  WIN32_FILE_ATTRIBUTE_DATA data;
  return !Sys().GetFileAttributesEx(target.c_str(), GetFileExInfoStandard, &data) ||
         !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// `name`: the file-name part of a path.
bool IsPackageFile(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot && std::strlen(dot) == 4 && (AsciiSameText(dot, ".bpl") || AsciiSameText(dot, ".dpl"));
}

}  // namespace

void TForm1::Button4Click(TObject*) {
  Button4->SetEnabled(false);
  Button5->SetEnabled(false);
  PackageList = std::make_unique<TStringList>();
  SearchMask = "*.*";
  ownFileName_ = Application->ExeName();
  report_ = RunReport();
  try {
    // A copy: a change on page 1 during the walk does not reach it.
    report_.searched = DirectoryListBox1->Directory();
    ScanFolder(report_.searched);
    Label4->Update();  // the last path visited shows before the copying starts
    CopyPackages();
    PackageList.reset();
    report_.Show();
    OfferToIdes();
  } catch (...) {
    // The failure still reaches the exception display, but the page is idle
    // again first.
    EndRun();
    throw;
  }
  EndRun();
}

void TForm1::CopyPackages() {
  const int count = PackageList->Count();
  report_.total = count;
  for (int i = 0; i < count; ++i) report_.found.push_back(ExtractFileName((*PackageList)[i]));
  const std::string folder = DirectoryListBox2->Directory();
  report_.system = folder;
  // What a run ended mid-copy left, before this run's copies.
  RemoveLeftoverCopies(folder);
  report_.fits = FolderMachine(folder);
  // A target that the system directory does not hold is no package's own
  // file: only the others are opened to compare.
  const TFolderNames present(folder);
  std::vector<CopyFailure> held;  // by a program that may let go in a moment
  PackageInfo info;
  for (int i = 0; i < count; ++i) {
    const std::string& source = (*PackageList)[i];
    const std::string name = ExtractFileName(source);
    const std::string target = JoinPath(folder, name);
    // A package found inside the system directory is its own target.
    if (present.MayHold(name) && SameFile(source, target)) {
      ++report_.inPlace;
    } else if (const DWORD error = CopyFileReplacing(source, target, report_.fits, &info)) {
      if (error == kErrorOtherMachine)
        report_.leftOut.push_back(source);
      else
        (MayBeHeld(error, target) ? held : report_.failures).push_back({source, target, error, {}});
    } else {
      ++report_.copied;
      report_.Placed(name, info);
      // A package of the same name met later has taken the place: one met
      // earlier, tried again, would put the older of the two back.
      for (auto it = held.begin(); it != held.end();) {
        if (!SameFile(it->target, target)) {
          ++it;
          continue;
        }
        report_.failures.push_back(*it);
        it = held.erase(it);
      }
    }
  }
  if (!held.empty()) TryAgain(std::move(held));
  // 64-bit packages left out of the only system folder of a 32-bit Windows
  // have no place on it at all.
  if (!report_.leftOut.empty() && report_.fits == Machine::X86 && kOwnMachine == Machine::X86) {
    wchar_t buffer[MAX_PATH];
    report_.windows64 = Sys().GetSystemWow64Directory(buffer, MAX_PATH) > 0;
  }
}

// The copies that a program held are tried again once it may have let go;
// the dialog keeps answering meanwhile. A copy that fails again names the
// programs that hold its target, where the system can tell.
void TForm1::TryAgain(std::vector<CopyFailure> held) {
  Label4->SetCaption(TryingAgainCaption(held.size()));
  Label4->Update();
  Application->HandleMessagesFor(kHoldPause);
  PackageInfo info;
  for (CopyFailure& f : held) {
    f.error = CopyFileReplacing(f.source, f.target, report_.fits, &info);
    if (!f.error) {
      ++report_.copied;
      report_.Placed(ExtractFileName(f.target), info);
      continue;
    }
    if (f.error == kErrorOtherMachine) {
      report_.leftOut.push_back(f.source);
      continue;
    }
    if (MayBeInUse(f.error)) f.holders = ProgramsUsing(f.target);
    report_.failures.push_back(std::move(f));
  }
}

// The last step that the reminder asks for, done where the user agrees: each
// design package added to the list of the IDE it was built for, in the
// registry of the user at the screen.
void TForm1::OfferToIdes() {
  UserHive hive;
  OpenDesktopUserHive(hive);
  const IdePlan plan = PlanIdeRegistration(hive.root, report_);
  if (!plan.HasOffer()) return;
  if (!AskDlg(IdeOffer(plan, report_.system, hive.otherUser), TMsgDlgType::mtConfirmation,
              kAddButton, kNotNowButton))
    return;
  std::vector<IdeOutcome> outcomes;
  for (const IdeTarget& target : plan.targets) {
    bool skipped = false;
    while (!skipped && IdeRunning(target))
      skipped =
          !AskDlg(IdeRunningQuestion(target), TMsgDlgType::mtWarning, kTryAgainButton, kSkipButton);
    if (skipped) {
      outcomes.emplace_back().target = &target;
      outcomes.back().skipped = true;
    } else {
      outcomes.push_back(RegisterWithIde(hive.root, target, plan));
    }
  }
  MessageDlg(IdeReport(outcomes, plan, report_.system, hive.otherUser),
             IdeReportFailed(outcomes) ? TMsgDlgType::mtError : TMsgDlgType::mtInformation);
}

void TForm1::EndRun() {
  PackageList.reset();
  Label4->SetCaption("-");
  Label4->Update();
  Button4->SetEnabled(true);
  Button5->SetEnabled(true);
}

void TForm1::ScanFolder(const std::string& folder) {
  TFileSearch search;
  // A folder that cannot be read, at the start or part-way, is reported: its
  // packages were not all looked for.
  if (!search.First(JoinPath(folder, SearchMask), faDirectory | faArchive)) {
    if (search.Error()) report_.unreadFolders.push_back({folder, search.Error()});
    return;
  }
  // One path buffer for the whole folder: only the name part changes.
  std::string path = JoinPath(folder, "");
  const size_t nameStart = path.size();
  do {
    path.resize(nameStart);
    path += search.Name();
    // A name that the code page cannot spell leads to no entry, or to
    // another one. Such a folder is walked through its short name, where the
    // volume keeps one; such a package is not copied, which would give the
    // copy another name. Other files are no packages, whatever their name.
    if (!search.NameExact()) {
      const DWORD a = search.Attributes();
      if (a & faDirectory) {
        if (a & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        const std::string shortName = ShortName(folder, search.WideName());
        if (!shortName.empty()) {
          path.resize(nameStart);
          VisitEntry(path += shortName, nameStart, a);
          continue;
        }
      }
      if ((a & faDirectory) || IsPackageFile(search.Name()))
        report_.unusableNames.push_back({path, ERROR_NO_UNICODE_TRANSLATION});
      continue;
    }
    VisitEntry(path, nameStart, search.Attributes());
  } while (search.Next());
  if (search.Error()) report_.unreadFolders.push_back({folder, search.Error()});
}

void TForm1::VisitEntry(const std::string& path, size_t nameStart, DWORD attributes) {
  const char* name = path.c_str() + nameStart;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
  if (attributes & faDirectory) {
    // A junction or symbolic link is not followed: it could lead back into
    // the tree being walked.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) ScanFolder(path);
    return;
  }
  if (path.size() == ownFileName_.size() && AsciiSameText(path.c_str(), ownFileName_.c_str()))
    return;
  if (IsPackageFile(name)) PackageList->Add(path);
  Label4->SetCaption(path);
  Application->ProcessMessages();
}
