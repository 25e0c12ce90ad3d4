// Typed views over the items of a standard LISTBOX or COMBOBOX window: the
// message numbers and the error rules written once. A view holds only the
// handle; it reads the control's state anew on every call.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "files/names.h"

template <class M>
class ItemListView {
 public:
  explicit ItemListView(HWND hwnd) : hwnd_(hwnd) {}

  // The number of items; 0 when the control reports an error.
  int Count() const {
    const LRESULT n = Send(M::kGetCount, 0);
    return n > 0 ? static_cast<int>(n) : 0;
  }
  // The selected item, or -1 when none is selected or the control reports a
  // selection that is not one of its items.
  int Selected() const {
    const LRESULT i = Send(M::kGetCurSel, 0);
    return i >= 0 && i < Count() ? static_cast<int>(i) : -1;
  }
  // The text of item i as the control holds it, "" for an index outside the
  // items. Read through the Unicode messages: an ANSI count of it is not to
  // be had from a Unicode control.
  std::wstring WideText(int i) const {
    if (!hwnd_ || i < 0 || i >= Count()) return L"";
    const LRESULT length = SendMessageW(hwnd_, M::kGetTextLen, static_cast<WPARAM>(i), 0);
    if (length <= 0) return L"";
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(hwnd_, M::kGetText, static_cast<WPARAM>(i),
                                        reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied > 0 && copied <= length ? static_cast<size_t>(copied) : 0);
    return text;
  }
  // The same in the code page, with "?" for what it cannot spell.
  std::string Text(int i) const {
    bool exact = false;
    return ToAnsi(WideText(i).c_str(), exact);
  }
  // The value stored with item i, 0 for an index outside the items.
  LPARAM ItemData(int i) const {
    if (i < 0 || i >= Count()) return 0;
    const LRESULT data = Send(M::kGetItemData, static_cast<WPARAM>(i));
    return data == M::kError ? 0 : static_cast<LPARAM>(data);
  }
  // The text of the selected item, "" when none is selected.
  std::string SelectedText() const { return Text(Selected()); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (int i = 0, n = Count(); i < n; ++i) texts.push_back(Text(i));
    return texts;
  }
  std::vector<std::wstring> WideTexts() const {
    std::vector<std::wstring> texts;
    for (int i = 0, n = Count(); i < n; ++i) texts.push_back(WideText(i));
    return texts;
  }

  HWND Handle() const { return hwnd_; }

 private:
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam = 0) const {
    return hwnd_ ? SendMessageA(hwnd_, msg, wParam, lParam) : M::kError;
  }

  HWND hwnd_;
};

struct ListBoxMessages {
  static constexpr UINT kGetCount = LB_GETCOUNT, kGetCurSel = LB_GETCURSEL,
                        kGetTextLen = LB_GETTEXTLEN, kGetText = LB_GETTEXT,
                        kGetItemData = LB_GETITEMDATA;
  static constexpr LRESULT kError = LB_ERR;
};

struct ComboBoxMessages {
  static constexpr UINT kGetCount = CB_GETCOUNT, kGetCurSel = CB_GETCURSEL,
                        kGetTextLen = CB_GETLBTEXTLEN, kGetText = CB_GETLBTEXT,
                        kGetItemData = CB_GETITEMDATA;
  static constexpr LRESULT kError = CB_ERR;
};

using ListBoxView = ItemListView<ListBoxMessages>;
using ComboBoxView = ItemListView<ComboBoxMessages>;
