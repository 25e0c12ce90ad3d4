#include "toolkit/strutils.h"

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

bool MultiByteCodePage() {
  static const bool multiByte = [] {
    CPINFO info = {};
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
  }();
  return multiByte;
}

}  // namespace

size_t LastSeparator(const std::string& path) {
  size_t last = std::string::npos;
  const bool multiByte = MultiByteCodePage();
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (multiByte && IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < path.size()) {
      ++i;  // the trail byte never separates
      continue;
    }
    if (c == '\\' || c == ':') last = i;
  }
  return last;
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
  if (const size_t dot = title.find('.'); dot != std::string::npos) title.resize(dot);
  // Everything after the first character, which may take two bytes.
  const size_t first = static_cast<size_t>(CharNextA(title.c_str()) - title.c_str());
  if (title.size() > first)
    CharLowerBuffA(&title[first], static_cast<DWORD>(title.size() - first));
  return title;
}
