// Names between the ANSI code page and Unicode: the system gives names as
// they are, the program works in the code page, and what the code page
// cannot spell is reached by its short (8.3) name, never by a look-alike.
#pragma once

#include <string>

// `wide` in the ANSI code page, with "?" for each character that it cannot
// spell exactly (no best-fit look-alikes); `exact` tells whether it could
// spell all of them.
std::string ToAnsi(const wchar_t* wide, bool& exact);

// A full path in the ANSI code page, exactly: each component that the code
// page cannot spell is replaced by its short (8.3) name, never by a best-fit
// look-alike. "" when such a component has no short name (the volume keeps
// none).
std::string AnsiPath(const std::wstring& path);

// A path of the code page as wide text.
std::wstring WidePath(const std::string& path);

// The short name of `name` in `folder`, in the code page; "" when the volume
// keeps none.
std::string ShortName(const std::string& folder, const wchar_t* name);
