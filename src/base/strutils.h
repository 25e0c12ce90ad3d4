// String and path rules shared by the controls and the dialog. Strings are
// 8-bit text in the system's ANSI code page.
#pragma once

#include <windows.h>

#include <string>

std::string AsciiUpperCase(std::string s);
std::string AsciiLowerCase(std::string s);
std::wstring AsciiLowerCase(std::wstring s);

// Equal apart from the case of the 26 ASCII letters. The second byte of a
// double-byte character of `codePage` is no letter, whatever its value: in
// code page 932 "\x83\x41" and "\x83\x61" are two other characters.
bool AsciiSameText(const char* a, const char* b, UINT codePage = CP_ACP);

// The one path rule of a double-byte code page: the byte at `i` is the lead
// byte of a character whose second byte follows, and that second byte (which
// may be 0x5C, "\\") is no separator. A lead byte at the very end stands alone.
// Every separator test below goes through it; `codePage` is for tests.
bool LeadByteAt(const std::string& path, size_t i, UINT codePage = CP_ACP);

// Position of the last "\" or ":" that is not the trail byte of a
// double-byte character; std::string::npos when there is none.
size_t LastSeparator(const std::string& path, UINT codePage = CP_ACP);

// Position of the next "\" at or after `from` that is not the trail byte of a
// double-byte character; std::string::npos when there is none.
size_t NextBackslash(const std::string& path, size_t from, UINT codePage = CP_ACP);

// Whether the path's last character is a "\" (not a trail byte that looks like one).
bool EndsInBackslash(const std::string& path, UINT codePage = CP_ACP);

// Everything after the last separator.
std::string ExtractFileName(const std::string& path);

// From the last "." after the last separator to the end, the dot included.
std::string ExtractFileExt(const std::string& path);

// Folder, exactly one "\" and name, whatever the folder ends with.
std::string JoinPath(const std::string& folder, const std::string& name);

// The application title derived from the program's own path: the file name
// cut at its first ".", every character after the first lower-cased.
std::string TitleFromExeName(const std::string& exePath);
