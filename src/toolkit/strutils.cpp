/*
 * Helpers for ASCII case and for taking paths apart in an ANSI code page. The separator searches
 * share LeadByteAt to step over double-byte characters, whose second byte can have the value of a
 * backslash. A scan must therefore begin on a character boundary: LastOf begins at the start of
 * the path, NextBackslash at the index its caller gives.
 */
#include "toolkit/strutils.h"

#include <cstring>

#include <windows.h>

std::string AsciiUpperCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string AsciiLowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool AsciiSameText(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (!x) return true;
  }
}

namespace {

bool MultiByteCodePage(UINT codePage) {
  if (codePage != CP_ACP) {
    CPINFO info = {};
    return GetCPInfo(codePage, &info) && info.MaxCharSize > 1;
  }
  // The answer for CP_ACP is worked out once, since the scans ask byte by byte; other code pages
  // are queried on each call.
  static const bool multiByte = [] {
    CPINFO info = {};
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
  }();
  return multiByte;
}

}  // namespace

bool LeadByteAt(const std::string& path, size_t i, UINT codePage) {
  // A lead byte at the very end has no partner and counts as a single byte.
  return i + 1 < path.size() && MultiByteCodePage(codePage) &&
         IsDBCSLeadByteEx(codePage, static_cast<BYTE>(path[i]));
}

namespace {

// The last byte of `path` that is one of `chars` and no trail byte of a
// double-byte character: only a scan from the start tells the two apart.
size_t LastOf(const std::string& path, const char* chars, UINT codePage) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (LeadByteAt(path, i, codePage)) {
      ++i;
      continue;
    }
    // strchr also finds the NUL that ends chars, so a NUL byte in the path has to be ruled out
    // first.
    if (path[i] != '\0' && std::strchr(chars, path[i])) last = i;
  }
  return last;
}

}  // namespace

size_t LastSeparator(const std::string& path, UINT codePage) {
  return LastOf(path, "\\:", codePage);
}

size_t NextBackslash(const std::string& path, size_t from, UINT codePage) {
  for (size_t i = from; i < path.size(); ++i) {
    if (LeadByteAt(path, i, codePage)) {
      ++i;
      continue;
    }
    if (path[i] == '\\') return i;
  }
  return std::string::npos;
}

bool EndsInBackslash(const std::string& path, UINT codePage) {
  // For an empty path, size() - 1 wraps round to npos, which is also what LastOf returns; hence
  // the check.
  return !path.empty() && LastOf(path, "\\", codePage) == path.size() - 1;
}

std::string ExtractFileName(const std::string& path) {
  const size_t sep = LastSeparator(path);
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string ExtractFileExt(const std::string& path) {
  const std::string name = ExtractFileName(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  path += '\\';
  path += name;
  return path;
}

std::string TitleFromExeName(const std::string& exePath) {
  std::string title = ExtractFileName(exePath);
  // The cut is at the first dot, where ExtractFileExt takes the last: "SETUP.V2.EXE" becomes
  // "SETUP", then "Setup".
  if (const size_t dot = title.find('.'); dot != std::string::npos) title.resize(dot);
  // Everything after the first character, which may take two bytes.
  const size_t first = static_cast<size_t>(CharNextA(title.c_str()) - title.c_str());
  if (title.size() > first)
    CharLowerBuffA(&title[first], static_cast<DWORD>(title.size() - first));
  return title;
}
