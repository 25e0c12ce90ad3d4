// Under a double-byte code page (932, Japanese), a folder whose name ends in
// a character whose second byte is 0x5C, the backslash: the folder list, its
// subfolders and a run through it. scripts/test.sh runs these in a prefix of
// that code page (tests/codepage932.sh); elsewhere they are skipped.
#include <windows.h>

#include "gui_fixture.h"

namespace {

using CodePage932 = GuiTest;

// 申 is 90 5C in code page 932, 十 8F 5C.
const char kShin[] = "\x90\x5C";
const char kJuu[] = "\x8F\x5C";

TEST_F(CodePage932, FolderEndingInABackslashByteListsAndOpensItsOwnSubfolders) {
  if (GetACP() != 932) GTEST_SKIP() << "runs in a prefix of code page 932";
  TempDir tree, target;
  const std::wstring shin = Wide(tree.Path()) + L"\\\u7533";
  WideFolder(shin);
  WideFolder(shin + L"\\A");
  WideFolder(shin + L"\\\u5341");
  WideFile(shin + L"\\Top.bpl", "top");
  WideFile(shin + L"\\\u5341\\Deep.bpl", "deep");
  const std::string folder = tree.Path() + "\\" + kShin;

  StartDialog();
  TDirectoryListBox* list = form_->DirectoryListBox1;
  list->SetDirectory(folder);
  EXPECT_EQ(list->Directory(), folder);
  std::vector<std::string> texts = Entries(list);
  ASSERT_GE(texts.size(), 3u);
  // The folder's own entry, then its two subfolders, not itself once more.
  EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
            (std::vector<std::string>{kShin, "A", kJuu}));
  EXPECT_EQ(Highlighted(list), static_cast<int>(texts.size()) - 3);

  for (const auto& [text, wide] : {std::pair<std::string, std::wstring>{"A", L"A"},
                                   std::pair<std::string, std::wstring>{kJuu, L"\u5341"}}) {
    SCOPED_TRACE(text);
    list->SetDirectory(folder);
    texts = Entries(list);
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i] == text) SendMessageA(list->Handle(), LB_SETCURSEL, i, 0);
    list->SetFocus();
    Press(VK_RETURN);
    EXPECT_TRUE(SameFolder(list->Directory(), shin + L"\\" + wide)) << list->Directory();
    EXPECT_EQ(list->Directory(), folder + "\\" + text);
    EXPECT_EQ(CurrentDir(), list->Directory());
    texts = Entries(list);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 2, texts.end()),
              (std::vector<std::string>{kShin, text}));
  }

  // A run from the folder finds the packages in it and below it.
  list->SetDirectory(folder);
  form_->DirectoryListBox2->SetDirectory(target.Path());
  Click(form_->Button3);
  Click(form_->Button11);
  AnswerDialogs();
  Click(form_->Button4);
  ASSERT_GE(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].text, "Setup done.");
  EXPECT_EQ(ReadFile(target / "Top.bpl"), "top");
  EXPECT_EQ(ReadFile(target / "Deep.bpl"), "deep");
}

}  // namespace
