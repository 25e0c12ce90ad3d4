// The run's design packages added to the IDEs they were built for, where the
// user agrees: which IDEs are here, what is written, replaced and kept in
// their lists, an IDE that is running, the hive of the user at the screen,
// and a package that lacks one of the library's own.
#include <set>

#include "base/strutils.h"
#include "gui_fixture.h"
#include "scratch_registry.h"
#include "test_packages.h"

namespace {

const char kD6[] = "HKCU\\Software\\Borland\\Delphi\\6.0";
const char kB6[] = "HKCU\\Software\\Borland\\C++Builder\\6.0";
const char kD5[] = "HKCU\\Software\\Borland\\Delphi\\5.0";
const char kB5[] = "HKCU\\Software\\Borland\\C++Builder\\5.0";
const char kBds23[] = "HKCU\\Software\\Embarcadero\\BDS\\23.0";
const char kAdd[] = "Add to the IDE";
const char kNotNow[] = "Not now";

std::string Known(const char* ide) { return std::string(ide) + "\\Known Packages"; }
std::string Disabled(const char* ide) { return std::string(ide) + "\\Disabled Packages"; }

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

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
  void RunSetup(std::vector<std::string> answers, std::function<void(HWND)> answer = nullptr) {
    TForm1* f = ToRunPage(lib_.Path(), target_.Path());
    AnswerDialogs();
    auto left = std::make_shared<std::vector<std::string>>(std::move(answers));
    Answerer().SetChoice([left](const SeenDialog& d) {
      if (left->empty()) return d.buttons.back();
      const std::string answer = left->front();
      left->erase(left->begin());
      return answer;
    });
    Answerer().SetAnswer(nullptr);
    if (answer)
      Answerer().SetAnswer([answer](HWND dialog) {
        char caption[64] = {};
        GetWindowTextA(dialog, caption, sizeof(caption));
        if (std::string(caption) == "Confirm")
          answer(dialog);
        else
          SendMessageA(FindWindowExA(dialog, nullptr, "Button", "OK"), BM_CLICK, 0, 0);
      });
    seen_ = Dialogs().size();
    Click(f->Button4);
  }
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
  registry_.Value(Known(kD6), "C:\\old\\dclvardex.bpl", "Vardex Standard Components");
  registry_.Value(Known(kD6), "$(DELPHI)\\Bin\\dclstd60.bpl", "Standard Components");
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
  registry_.Value(kD6, "RootDir", target_.Path() + "\\");
  registry_.Value(Known(kD6), "$(DELPHI)\\DCLVARDEX.bpl", "as the IDE wrote it");
  registry_.Value(kB6, "RootDir", target_.Path());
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
  const std::pair<const char*, std::function<void(HWND)>> ways[] = {
      {"Not now", nullptr},
      {"Escape", [](HWND) { PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1); }},
      {"close box", [](HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); }},
  };
  for (const auto& [way, answer] : ways) {
    SCOPED_TRACE(way);
    RunSetup({kNotNow}, answer);
    EXPECT_EQ(registry_.Dump(), before);
    EXPECT_EQ(RunDialogs().size(), 3u) << "no report after the question";
  }
}

TEST_F(IdeOffer, WithoutAnIdeOfThePackagesVersionThereIsNoQuestion) {
  LayOut();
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
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.machine == Machine::X64 ? "64-bit" : "32-bit") +
                 (c.x64Here ? ", 64-bit edition here" : ""));
    TempDir lib, target;
    lib.File("dclvardex290.bpl", TestPackage(c.machine, "dclvardex290.bpl"));
    lib.File("vardexrt290.bpl", TestPackage(c.machine, "vardexrt290.bpl"));
    registry_.Key(Known(kBds23));
    if (c.x64Here) registry_.Key(Known(kBds23) + " x64");
    TForm1* f = ToRunPage(lib.Path(), target.Path());
    AnswerDialogs();
    Answerer().SetChoice([](const SeenDialog&) { return std::string(kAdd); });
    const size_t seen = Dialogs().size();
    Click(f->Button4);
    for (const char* list : {"Known Packages", "Known Packages x64"}) {
      const auto values = registry_.Values(std::string(kBds23) + "\\" + list);
      if (std::string(list) == c.list)
        EXPECT_EQ(values, (std::map<std::string, std::string>{
                              {target / "dclvardex290.bpl", "Vardex Standard Components 12"}}));
      else
        EXPECT_TRUE(values.empty()) << list;
    }
    EXPECT_EQ(Dialogs().size() - seen, *c.list ? 4u : 2u);
    if (*c.list && c.machine == Machine::X64)
      EXPECT_TRUE(Has(Dialogs()[seen + 2].text,
                      "RAD Studio 12 Athens (64-bit):\nVardex Standard Components 12"));
    registry_.Clear();
  }
}

}  // namespace
