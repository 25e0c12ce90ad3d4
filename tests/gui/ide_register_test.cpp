// The run's design packages added to the IDEs they were built for, where the
// user agrees: which IDEs are here, what is written, replaced and kept in
// their lists, an IDE that is running, the hive of the user at the screen,
// and a package that lacks one of the library's own.
#include <windows.h>
// after windows.h, whose types it uses
#include <sddl.h>

#include <set>

#include "base/strutils.h"
#include "gui_fixture.h"
#include "scratch_registry.h"
#include "test_packages.h"

namespace {

// Each string is a hive prefix and a key path in one, the form in which registry_ takes every key
// here. Known and Disabled append a list's name to it.
const char kD6[] = "HKCU\\Software\\Borland\\Delphi\\6.0";
const char kB6[] = "HKCU\\Software\\Borland\\C++Builder\\6.0";
const char kD5[] = "HKCU\\Software\\Borland\\Delphi\\5.0";
const char kB5[] = "HKCU\\Software\\Borland\\C++Builder\\5.0";
const char kBds23[] = "HKCU\\Software\\Embarcadero\\BDS\\23.0";
const char kAdd[] = "Add to the IDE";
const char kNotNow[] = "Not now";

// Takes any IDE's key, also one under HKU, and the result can be extended: with " x64" added it
// names the list of the 64-bit edition.
std::string Known(const char* ide) { return std::string(ide) + "\\Known Packages"; }
std::string Disabled(const char* ide) { return std::string(ide) + "\\Disabled Packages"; }

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Runs the setup from lib_ into target_ with a scratch registry and gives back the dialogs of that
// run. The folders and the registry last for the whole test, so a second RunSetup finds what the
// first one left, unless the test clears the registry in between.
class IdeOffer : public GuiTest {
 protected:
  // A library with the design packages of versions 6 and 5 and the run-time
  // package that the first needs, all 32-bit: into a folder that is no
  // system folder both builds copy every package.
  void LayOut(Machine machine = Machine::X86) {
    lib_.File("bpl\\dclvardex.bpl", TestPackage(machine, "dclvardex.bpl"));
    lib_.File("bpl\\vardexrt.bpl", TestPackage(machine, "vardexrt.bpl"));
    lib_.File("bpl\\dclvardex50.bpl", TestPackage(machine, "dclvardex50.bpl"));
  }

  // A run answering each question with what `answers` gives in turn (then
  // the second button); `answer`, where given, answers the offer instead.
  void RunSetup(std::vector<std::string> answers, std::function<void(HWND)> answer = nullptr,
                std::function<void(const SeenDialog&)> onShow = nullptr) {
    // Starts the dialog only if there is none yet, so a test may call RunSetup several times on
    // the same form.
    TForm1* f = ToRunPage(lib_.Path(), target_.Path());
    AnswerDialogs(std::move(onShow));
    // The answers are used up one by one. They sit behind a shared pointer because a std::function
    // may be copied, and every copy has to take from the same list.
    auto left = std::make_shared<std::vector<std::string>>(std::move(answers));
    Answerer().SetChoice([left](const SeenDialog& d) {
      // With no answer left the last button is taken, which for the offer is "Not now": an
      // unexpected question adds nothing.
      if (left->empty()) return d.buttons.back();
      const std::string answer = left->front();
      left->erase(left->begin());
      return answer;
    });
    // Takes away the answer that an earlier run in the same test may have set, which would
    // otherwise still decide this run's offer.
    Answerer().SetAnswer(nullptr);
    if (answer)
      Answerer().SetAnswer([answer](HWND dialog) {
        // The caption tells the offer from the rest. All other dialogs are closed through their OK
        // button, so that the run can go on.
        char caption[64] = {};
        GetWindowTextA(dialog, caption, sizeof(caption));
        if (std::string(caption) == "Confirm")
          answer(dialog);
        else
          SendMessageA(FindWindowExA(dialog, nullptr, "Button", "OK"), BM_CLICK, 0, 0);
      });
    // Counted just before the click, so that RunDialogs leaves out whatever earlier runs have put
    // into the list.
    seen_ = Dialogs().size();
    Click(f->Button4);
  }
  // In a run with an offer that is accepted, index 0 is "Setup done.", 1 the reminder, 2 the
  // question and 3 the report. The vector is a new copy at each call, so keep it in a local before
  // holding references to its elements.
  std::vector<SeenDialog> RunDialogs() const {
    return {Dialogs().begin() + static_cast<std::ptrdiff_t>(seen_), Dialogs().end()};
  }
  std::string Target(const char* name) const { return target_ / name; }

  ScratchRegistry registry_;
  TempDir lib_, target_;
  size_t seen_ = 0;
};

TEST_F(IdeOffer, EachDesignPackageGoesToTheIdesHereOfItsVersionReplacingAnEarlierInstall) {
  LayOut();
  // A list's value has the package's path as its name and the description as its data. This one
  // has the same file name in another folder, which makes it the earlier install to be replaced.
  registry_.Value(Known(kD6), "C:\\old\\dclvardex.bpl", "Vardex Standard Components");
  registry_.Value(Known(kD6), "$(DELPHI)\\Bin\\dclstd60.bpl", "Standard Components");
  // The upper-case name checks that an earlier install is recognised whatever its case, and in the
  // disabled list too. The next value is another package and has to stay.
  registry_.Value(Disabled(kD6), "C:\\older\\DCLVARDEX.BPL", "Vardex, switched off");
  registry_.Value(Disabled(kD6), "C:\\other\\dclmore.bpl", "More");
  registry_.Key(Known(kB6));
  registry_.Key(kD5);  // never started: no list of its own yet
  registry_.Key(Known(kB5));

  RunSetup({kAdd});

  const std::vector<SeenDialog> dialogs = RunDialogs();
  ASSERT_EQ(dialogs.size(), 4u);
  EXPECT_TRUE(Has(dialogs[1].text,
                  "Vardex Standard Components (dclvardex.bpl), for Delphi 6 and "
                  "C++Builder 6"))
      << dialogs[1].text;
  // The reminder goes by the package's version alone, so it names Delphi 5 although that IDE has
  // no list. The question below names only IDEs that have one.
  EXPECT_TRUE(Has(dialogs[1].text, "(dclvardex50.bpl), for Delphi 5 and C++Builder 5"));
  const SeenDialog& question = dialogs[2];
  EXPECT_EQ(question.caption, "Confirm");
  EXPECT_EQ(question.buttons, (std::vector<std::string>{kAdd, kNotNow}));
  EXPECT_TRUE(question.hasIcon);
  for (const char* part : {"Delphi 6:\nVardex Standard Components (dclvardex.bpl)",
                           "C++Builder 6:\nVardex Standard Components (dclvardex.bpl)",
                           "C++Builder 5:\nVardex Standard Components 5 (dclvardex50.bpl)"})
    EXPECT_TRUE(Has(question.text, part)) << part << " in:\n" << question.text;
  EXPECT_FALSE(Has(question.text, "Delphi 5")) << "its user never started it";
  EXPECT_FALSE(Has(question.text, "vardexrt")) << "run only";

  // The whole list is compared, which shows three things at once: the old path is gone, the new
  // one is there and the IDE's own package is untouched.
  EXPECT_EQ(registry_.Values(Known(kD6)),
            (std::map<std::string, std::string>{
                {"$(DELPHI)\\Bin\\dclstd60.bpl", "Standard Components"},
                {Target("dclvardex.bpl"), "Vardex Standard Components"}}));
  EXPECT_EQ(registry_.Values(Disabled(kD6)),
            (std::map<std::string, std::string>{{"C:\\other\\dclmore.bpl", "More"}}));
  EXPECT_EQ(registry_.Values(Known(kB6)),
            (std::map<std::string, std::string>{
                {Target("dclvardex.bpl"), "Vardex Standard Components"}}));
  EXPECT_EQ(registry_.Values(Known(kB5)),
            (std::map<std::string, std::string>{
                {Target("dclvardex50.bpl"), "Vardex Standard Components 5"}}));
  EXPECT_FALSE(registry_.HasKey(Known(kD5))) << "no list is made";

  const SeenDialog& report = dialogs[3];
  EXPECT_EQ(report.caption, "Information") << report.text;
  for (const char* part :
       {"Delphi 6:\nadded dclvardex.bpl\ndclvardex.bpl replaces "
        "C:\\old\\dclvardex.bpl\ndclvardex.bpl replaces "
        "C:\\older\\DCLVARDEX.BPL",
        "C++Builder 6:\nadded dclvardex.bpl", "C++Builder 5:\nadded dclvardex50.bpl"})
    EXPECT_TRUE(Has(report.text, part)) << part << " in:\n" << report.text;

  // A second run adds nothing twice.
  const std::string after = registry_.Dump();
  // The packages are in the lists now, yet the question still comes and is accepted. The dump of
  // the whole scratch registry has to be the same before and after.
  RunSetup({kAdd});
  EXPECT_EQ(registry_.Dump(), after);
  ASSERT_EQ(RunDialogs().size(), 4u);
  EXPECT_TRUE(Has(RunDialogs()[3].text, "Delphi 6:\nalready there: dclvardex.bpl"))
      << RunDialogs()[3].text;
}

// A value is the package itself when it names the same path, however it is
// written; one the user switched off stays so.
TEST_F(IdeOffer, AValueThatNamesThePathAlreadyIsTheSamePackage) {
  LayOut();
  // One RootDir ends in a backslash and the other does not. Put in place of $(DELPHI), the first
  // gives two backslashes before the file name, and the path still has to count as the same.
  registry_.Value(kD6, "RootDir", target_.Path() + "\\");
  registry_.Value(Known(kD6), "$(DELPHI)\\DCLVARDEX.bpl", "as the IDE wrote it");
  registry_.Value(kB6, "RootDir", target_.Path());
  // Only the disabled list has the package here. The empty Known Packages key made next is what
  // lets C++Builder 6 be offered at all.
  registry_.Value(Disabled(kB6), "$(BCB)\\dclvardex.bpl", "switched off");
  registry_.Key(Known(kB6));
  const std::string before = registry_.Dump();
  RunSetup({kAdd});
  EXPECT_EQ(registry_.Dump(), before);
  ASSERT_EQ(RunDialogs().size(), 4u);
  EXPECT_TRUE(Has(RunDialogs()[3].text, "Delphi 6:\nalready there: dclvardex.bpl"));
  EXPECT_TRUE(
      Has(RunDialogs()[3].text, "C++Builder 6:\nswitched off in the IDE, left so: dclvardex.bpl"));
}

TEST_F(IdeOffer, EveryWayOfDecliningLeavesTheRegistryAsItWas) {
  LayOut();
  registry_.Value(Known(kD6), "C:\\old\\dclvardex.bpl", "Vardex Standard Components");
  registry_.Key(Known(kB6));
  const std::string before = registry_.Dump();
  // A null function leaves the choice to RunSetup's answers, here "Not now". The others post their
  // message instead of sending it, so the dialog's own message loop handles it after the callback
  // has returned.
  const std::pair<const char*, std::function<void(HWND)>> ways[] = {
      {"Not now", nullptr},
      {"Escape", [](HWND) { PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1); }},
      {"close box", [](HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); }},
  };
  for (const auto& [way, answer] : ways) {
    SCOPED_TRACE(way);
    RunSetup({kNotNow}, answer);
    EXPECT_EQ(registry_.Dump(), before);
    // The three are "Setup done.", the reminder and the question itself.
    EXPECT_EQ(RunDialogs().size(), 3u) << "no report after the question";
  }
}

TEST_F(IdeOffer, WithoutAnIdeOfThePackagesVersionThereIsNoQuestion) {
  LayOut();
  // Neither IDE qualifies: Delphi 6 has a key but no list, and the BDS one has a list but the
  // library holds no package of its version.
  registry_.Key(kD6);  // never started
  registry_.Value(Known(kBds23), "C:\\x\\dclx.bpl", "x");
  const std::string before = registry_.Dump();
  RunSetup({kAdd});
  ASSERT_EQ(RunDialogs().size(), 2u);
  EXPECT_EQ(RunDialogs()[0].text, "Setup done.");
  EXPECT_EQ(registry_.Dump(), before);
}

// A 64-bit design package goes only to the 64-bit edition's list, where
// that edition is here; a 32-bit one to the 32-bit IDE's.
TEST_F(IdeOffer, EachBuildOfAPackageGoesToTheListOfItsOwnKind) {
  struct Case {
    Machine machine;
    bool x64Here;
    const char* list;  // "" for none
  };
  const Case cases[] = {
      {Machine::X64, true, "Known Packages x64"},
      {Machine::X64, false, ""},
      {Machine::X86, true, "Known Packages"},
  };
  // Not done through RunSetup, which works on lib_ and target_: each case needs folders of its
  // own, so that a package of one machine type is not there for the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.machine == Machine::X64 ? "64-bit" : "32-bit") +
                 (c.x64Here ? ", 64-bit edition here" : ""));
    TempDir lib, target;
    lib.File("dclvardex290.bpl", TestPackage(c.machine, "dclvardex290.bpl"));
    lib.File("vardexrt290.bpl", TestPackage(c.machine, "vardexrt290.bpl"));
    registry_.Key(Known(kBds23));
    // The presence of this list is what stands for the 64-bit edition. Without it the 64-bit
    // package has nowhere to go, even though the 32-bit list exists.
    if (c.x64Here) registry_.Key(Known(kBds23) + " x64");
    TForm1* f = ToRunPage(lib.Path(), target.Path());
    AnswerDialogs();
    Answerer().SetChoice([](const SeenDialog&) { return std::string(kAdd); });
    const size_t seen = Dialogs().size();
    Click(f->Button4);
    // Both lists are read in each case: the expected one must hold exactly the new package, and
    // the other must be empty or absent.
    for (const char* list : {"Known Packages", "Known Packages x64"}) {
      const auto values = registry_.Values(std::string(kBds23) + "\\" + list);
      if (std::string(list) == c.list) {
        EXPECT_EQ(values, (std::map<std::string, std::string>{
                              {target / "dclvardex290.bpl", "Vardex Standard Components 12"}}));
      } else {
        EXPECT_TRUE(values.empty()) << list;
      }
    }
    // Four dialogs where a list takes the package; two, with neither question nor report, where
    // none does. The assertion after it guards the index of the reminder.
    EXPECT_EQ(Dialogs().size() - seen, *c.list ? 4u : 2u);
    ASSERT_GE(Dialogs().size() - seen, 2u);
    const std::string& reminder = Dialogs()[seen + 1].text;
    EXPECT_TRUE(Has(reminder, "(dclvardex290.bpl), for RAD Studio 12 Athens")) << reminder;
    // The reminder names the 64-bit edition for a 64-bit package even where that edition is not
    // here.
    EXPECT_EQ(Has(reminder, "Athens (64-bit)"), c.machine == Machine::X64) << reminder;
    if (*c.list && c.machine == Machine::X64) {
      EXPECT_TRUE(Has(Dialogs()[seen + 2].text,
                      "RAD Studio 12 Athens (64-bit):\nVardex Standard Components 12"));
    }
    // Otherwise the x64 list made for the first case would still be there in the second, which
    // needs it absent.
    registry_.Clear();
  }
}

// The running programs as the seam lists them: a name and the path of its
// file each.
class FakePrograms {
 public:
  // The replacements are plain function pointers, so their lambdas can capture nothing and the
  // state is static. That allows one instance at a time.
  explicit FakePrograms(std::vector<std::pair<std::wstring, std::wstring>> programs) {
    programs_ = std::move(programs);
    Sys().CreateToolhelp32Snapshot = [](DWORD, DWORD) WINAPI -> HANDLE {
      // An event serves as the snapshot: a real handle, which the caller can close like any other.
      // OpenProcess below does the same.
      return CreateEventA(nullptr, FALSE, FALSE, nullptr);
    };
    Sys().Process32First = [](HANDLE, LPPROCESSENTRY32W entry) WINAPI -> BOOL {
      // Each walk starts from the first program again, so a new snapshot shows what Set has
      // changed since.
      next_ = 0;
      return Entry(entry);
    };
    Sys().Process32Next = [](HANDLE, LPPROCESSENTRY32W entry) WINAPI { return Entry(entry); };
    Sys().OpenProcess = [](DWORD, BOOL, DWORD id) WINAPI -> HANDLE {
      // Kept because the path query gets only the event's handle, which says nothing about the
      // program. It therefore answers for the process opened last.
      opened_ = id;
      return CreateEventA(nullptr, FALSE, FALSE, nullptr);
    };
    Sys().QueryFullProcessImageName = [](HANDLE, DWORD, LPWSTR path, PDWORD size) WINAPI -> BOOL {
      // Ids are 100 plus the index, so id 101 is the second program; an id that Entry never gave
      // makes at() throw.
      const std::wstring& p = programs_.at(opened_ - 100).second;
      p.copy(path, *size);
      // copy() writes no terminator. The size handed back leaves it out of the count, as the real
      // function does.
      path[p.size()] = L'\0';
      *size = static_cast<DWORD>(p.size());
      return TRUE;
    };
  }
  // The programs from now on.
  static void Set(std::vector<std::pair<std::wstring, std::wstring>> programs) {
    programs_ = std::move(programs);
  }

 private:
  static BOOL Entry(LPPROCESSENTRY32W entry) {
    // False ends the caller's walk, at once when the list is empty.
    if (next_ >= programs_.size()) return FALSE;
    entry->th32ProcessID = static_cast<DWORD>(100 + next_);
    programs_[next_].first.copy(entry->szExeFile, MAX_PATH - 1);
    entry->szExeFile[programs_[next_].first.size()] = L'\0';
    ++next_;
    return TRUE;
  }
  static inline std::vector<std::pair<std::wstring, std::wstring>> programs_;
  static inline size_t next_ = 0;
  static inline DWORD opened_ = 0;
  // As a member it is constructed before the constructor's body replaces any entry, and destroyed
  // together with the object.
  ScopedSystemApi seam_;
};

TEST_F(IdeOffer, ARunningIdeGetsNothingUnlessItIsClosed) {
  struct Case {
    const char* name;
    bool closesAfterAsking;
    // The first answer is for the offer, so the number of questions about the running IDE is the
    // size less one: one in the first case, two in the second.
    std::vector<std::string> answers;  // offer, then each question about Delphi 6
    bool added;
  };
  const Case cases[] = {
      {"closed, tried again", true, {kAdd, "Try again"}, true},
      {"still running, skipped", false, {kAdd, "Try again", "Skip"}, false},
  };
  LayOut();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registry_.Clear();
    // Its folder machine-wide, as its own setup wrote it.
    registry_.Value("HKLM\\Software\\Borland\\Delphi\\6.0", "RootDir", "C:\\ide\\d6\\");
    registry_.Key(Known(kD6));
    registry_.Key(Known(kB6));
    // Both programs have the same file name, and only the path tells whose they are. The second
    // lies in Delphi 6's RootDir, written in another case; the first belongs to a different
    // folder.
    FakePrograms programs({{L"delphi32.exe", L"C:\\ide\\d7\\Bin\\delphi32.exe"},
                           {L"DELPHI32.EXE", L"c:\\IDE\\D6\\bin\\delphi32.exe"}});
    int asked = 0;
    RunSetup(c.answers, nullptr, [&](const SeenDialog& d) {
      // Other dialogs pass through here as well; the caption and the two buttons together pick out
      // the question about a running IDE.
      if (d.caption != "Warning" || d.buttons.size() != 2) return;
      ++asked;
      EXPECT_EQ(d.buttons, (std::vector<std::string>{"Try again", "Skip"}));
      EXPECT_TRUE(Has(d.text, "Delphi 6 is running.")) << d.text;
      // Runs while the question is still open, so the program is gone by the time "Try again" is
      // answered and the list is read anew.
      if (c.closesAfterAsking) FakePrograms::Set({});
    });
    EXPECT_EQ(asked, static_cast<int>(c.answers.size()) - 1) << "Delphi 7's program is no matter";
    EXPECT_EQ(registry_.Values(Known(kD6)).size(), c.added ? 1u : 0u);
    EXPECT_EQ(registry_.Values(Known(kB6)).size(), 1u) << "the other IDE is not held up";
    const SeenDialog& report = Dialogs().back();
    EXPECT_EQ(report.caption, c.added ? "Information" : "Error");
    EXPECT_EQ(Has(report.text, "Delphi 6:\nnothing added: it was running"), !c.added)
        << report.text;
  }
}

// Setup elevated by another account than the one at the screen: the lists
// of the desktop's user are the ones its IDEs read.
TEST_F(IdeOffer, ThePackagesGoToTheDesktopUsersHiveWhereAnotherAccountElevated) {
  // Static, because the replacement functions below cannot capture. The two original functions are
  // saved before their entries are replaced, so the replacements can pass calls on.
  static const wchar_t kOther[] = L"S-1-5-21-1-2-3-1001";
  static HANDLE shellToken = nullptr;
  static decltype(&::OpenProcessToken) openToken = Sys().OpenProcessToken;
  static decltype(&::GetTokenInformation) tokenInformation = Sys().GetTokenInformation;
  // The dialog's window plays the shell's, so the process behind it is the test's own and can be
  // opened.
  Sys().GetShellWindow = []() WINAPI { return Form1->Handle(); };
  Sys().OpenProcessToken = [](HANDLE process, DWORD access, PHANDLE token) WINAPI -> BOOL {
    const BOOL ok = openToken(process, access, token);
    // Both tokens come from this one process. GetCurrentProcess returns a constant pudo handle,
    // while the shell's process is reached through an opened one, and that difference marks the
    // token to remember.
    if (ok && process != GetCurrentProcess()) shellToken = *token;
    return ok;
  };
  // The shell's token names the other user.
  Sys().GetTokenInformation = [](HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID data,
                                 DWORD size, PDWORD needed) WINAPI -> BOOL {
    if (token != shellToken || kind != TokenUser)
      return tokenInformation(token, kind, data, size, needed);
    PSID sid = nullptr;
    ConvertStringSidToSidW(kOther, &sid);
    const DWORD length = GetLengthSid(sid);
    *needed = sizeof(TOKEN_USER) + length;
    BOOL ok = FALSE;
    // Callers may ask for the size first: too small a buffer fails with this error and the needed
    // length, and a second call then gets the data.
    if (size < *needed) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
    } else {
      auto* user = static_cast<TOKEN_USER*>(data);
      // The SID is placed right behind the structure in the caller's buffer, so the pointer stays
      // valid after the local copy is freed.
      user->User.Sid = reinterpret_cast<BYTE*>(data) + sizeof(TOKEN_USER);
      user->User.Attributes = 0;
      CopySid(length, user->User.Sid, sid);
      ok = TRUE;
    }
    LocalFree(sid);
    return ok;
  };
  LayOut();
  // Both accounts have a Delphi 6 list, so a package written to the wrong hive would show in the
  // last expectation.
  const std::string theirs = "HKU\\S-1-5-21-1-2-3-1001\\Software\\Borland\\Delphi\\6.0";
  registry_.Key(Known(theirs.c_str()));
  registry_.Key(Known(kD6));  // the elevating account's own
  RunSetup({kAdd});
  ASSERT_EQ(RunDialogs().size(), 4u);
  EXPECT_TRUE(Has(RunDialogs()[2].text, "(S-1-5-21-1-2-3-1001)")) << RunDialogs()[2].text;
  EXPECT_TRUE(Has(RunDialogs()[3].text, "(S-1-5-21-1-2-3-1001)"));
  EXPECT_EQ(registry_.Values(Known(theirs.c_str())),
            (std::map<std::string, std::string>{
                {Target("dclvardex.bpl"), "Vardex Standard Components"}}));
  EXPECT_TRUE(registry_.Values(Known(kD6)).empty());
}

// A design package that needs the library's run-time package loads only
// where that package is: without it the IDE would fail at every start.
TEST_F(IdeOffer, APackageIsAddedOnlyWhereTheLibrarysPackageItNeedsIs) {
  LayOut();
  // Only the copy of the run-time package fails, as if access were denied; the rest goes to the
  // real function.
  Sys().CopyFile = [](LPCSTR from, LPCSTR to, BOOL failIfExists) WINAPI -> BOOL {
    if (std::string(from).find("vardexrt.bpl") != std::string::npos) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    return CopyFileA(from, to, failIfExists);
  };
  // The order matters: target_ lasts through both cases, so the file made for the second would
  // spoil the first if that came later.
  for (bool there : {false, true}) {
    SCOPED_TRACE(there ? "there from before" : "not there");
    registry_.Clear();
    registry_.Key(Known(kD6));
    // The version 5 package does not need vardexrt.bpl. It is added in both cases, which also
    // means that the question always comes.
    registry_.Key(Known(kB5));
    if (there) target_.File("vardexrt.bpl", TestPackage(Machine::X86, "vardexrt.bpl"));
    RunSetup({kAdd});
    ASSERT_EQ(RunDialogs().size(), 4u);
    EXPECT_EQ(registry_.Values(Known(kD6)).size(), there ? 1u : 0u);
    EXPECT_EQ(registry_.Values(Known(kB5)).size(), 1u);
    const std::string lacks =
        "dclvardex.bpl needs vardexrt.bpl, which is not in " + target_.Path() + ".";
    EXPECT_EQ(Has(RunDialogs()[2].text, lacks), !there) << RunDialogs()[2].text;
    EXPECT_EQ(Has(RunDialogs()[2].text, "Delphi 6:"), there);
    EXPECT_EQ(Has(RunDialogs()[3].text, lacks), !there) << RunDialogs()[3].text;
  }
}

}  // namespace
