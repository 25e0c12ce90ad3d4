// Under a double-byte code page (932, Japanese): a folder whose name ends in
// a character whose second byte is 0x5C, the backslash: the folder list, its
// subfolders and a run through it; and names drawn with the code page's own
// letters. scripts/test.sh runs these in a prefix of that code page
// (tests/codepage932.sh); elsewhere they are skipped.
#include <windows.h>

#include <algorithm>

#include "base/strutils.h"
#include "files/names.h"
#include "files/sysapi.h"
#include "gui_fixture.h"
#include "ink.h"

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

// `bytes` drawn as a face without the code page's letters draws them: each
// byte a Western character, in MS Sans Serif of `font`'s height.
Ink Latin1Ink(HFONT font, const std::string& bytes, int width, int height, UINT format) {
  LOGFONTA face = {};
  GetObjectA(font, sizeof(face), &face);
  lstrcpyA(face.lfFaceName, "MS Sans Serif");
  face.lfCharSet = ANSI_CHARSET;
  HFONT western = CreateFontIndirectA(&face);
  Canvas canvas(width, height);
  HGDIOBJ old = SelectObject(canvas.dc(), western);
  RECT box = {0, 0, width, height};
  SetBkMode(canvas.dc(), TRANSPARENT);
  DrawTextA(canvas.dc(), bytes.c_str(), -1, &box, format);
  SelectObject(canvas.dc(), old);
  DeleteObject(western);
  return InkIn(canvas.dc(), box);
}

HFONT FontOf(HWND hwnd) { return reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0)); }

// A control's drawing of `text` in `format`: it looks like the test's own
// drawing of it in the control's font, and not like its bytes as Latin-1.
void ExpectDrawn(HWND control, const Ink& drawn, const std::wstring& text, UINT format) {
  RECT client;
  GetClientRect(control, &client);
  const Ink expected = TextInk(FontOf(control), text, client.right, client.bottom, format);
  bool exact = false;
  const Ink latin1 =
      Latin1Ink(FontOf(control), ToAnsi(text.c_str(), exact), client.right, client.bottom, format);
  ASSERT_GT(expected.count, 0);
  EXPECT_LE(Difference(drawn, expected), expected.count / 10);
  EXPECT_GT(Difference(drawn, latin1), latin1.count / 3) << "drawn as its bytes in Latin-1";
}

// 構成\ソフト\表示, every name with a byte 0x5C: in the folder list, on the
// progress line of a run walking past them, and in the report that names
// one of them.
TEST_F(CodePage932, NamesAreDrawnWithTheCodePagesLetters) {
  if (GetACP() != 932) GTEST_SKIP() << "runs in a prefix of code page 932";
  // Near the root, so that the progress line shows a whole path.
  TempDir tree("C:\\"), target;
  const std::wstring kousei = L"\u69CB\u6210", soft = L"\u30BD\u30D5\u30C8",
                     hyouji = L"\u8868\u793A";
  const std::wstring folder = Wide(tree.Path()) + L"\\" + kousei + L"\\" + soft;
  WideFolder(Wide(tree.Path()) + L"\\" + kousei);
  WideFolder(folder);
  WideFolder(folder + L"\\" + hyouji);
  WideFile(folder + L"\\" + hyouji + L"\\Deep.bpl", "deep");
  // The package's copy fails (a full volume), and the report says so; the
  // progress line keeps the last path the walk visited.
  Sys().CopyFile = [](LPCSTR, LPCSTR, BOOL) WINAPI -> BOOL {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  };

  StartDialog();
  TDirectoryListBox* list = form_->DirectoryListBox1;
  bool exact = false;
  list->SetDirectory(ToAnsi(folder.c_str(), exact));
  const std::vector<std::wstring> held = ListBoxView(list->Handle()).WideTexts();
  SendMessageA(list->Handle(), LB_SETCURSEL, 0, 0);  // the names on white
  for (const std::wstring& name : {kousei, soft, hyouji}) {
    SCOPED_TRACE(ToAnsi(name.c_str(), exact));
    const int index = static_cast<int>(std::find(held.begin(), held.end(), name) - held.begin());
    ASSERT_LT(index, static_cast<int>(held.size())) << "no entry holds the name";
    const Ink drawn = EntryInk(list->Handle(), index);
    const Ink expected = ExpectedEntryInk(list->Handle(), name);
    EXPECT_LE(Difference(drawn, expected), expected.count / 10);
    RECT item;
    SendMessageA(list->Handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    const Ink latin1 = Latin1Ink(FontOf(list->Handle()), ToAnsi(name.c_str(), exact), 400,
                                 item.bottom - item.top, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(Difference(drawn, latin1), latin1.count / 3) << "drawn as its bytes in Latin-1";
  }

  // The run: the report shows while the progress line still holds the last
  // path the walk visited.
  form_->DirectoryListBox2->SetDirectory(target.Path());
  Click(form_->Button3);
  Click(form_->Button11);
  AnswerDialogs([this](const SeenDialog& dialog) {
    if (dialog.caption != "Error") return;
    SCOPED_TRACE("report");
    EXPECT_NE(dialog.wideText.find(L"\\" + std::wstring(L"\u8868\u793A") + L"\\Deep.bpl"),
              std::wstring::npos);
    ExpectDrawn(dialog.textWindow, PrintedInk(dialog.textWindow), dialog.wideText,
                DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
    SCOPED_TRACE("progress line");
    const HWND line = form_->Label4->Handle();
    wchar_t path[MAX_PATH] = {};
    GetWindowTextW(line, path, MAX_PATH);
    EXPECT_NE(std::wstring(path).find(L"\u30BD\u30D5\u30C8"), std::wstring::npos)
        << "a path below the folder";
    ExpectDrawn(line, PrintedInk(line), path,
                DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
  });
  Click(form_->Button4);
  ASSERT_GE(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].caption, "Error");
}

}  // namespace
