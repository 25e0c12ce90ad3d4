#include "base/strutils.h"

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

std::wstring AsciiLowerCase(std::wstring s) {
  for (wchar_t& c : s)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return s;
}

namespace {

// The lead bytes of a code page's double-byte characters, as one table read
// per byte; a code page without them has none.
class LeadBytes {
 public:
  explicit LeadBytes(UINT codePage) {
    CPINFO info = {};
    if (!GetCPInfo(codePage, &info) || info.MaxCharSize < 2) return;
    for (int r = 0; r + 1 < MAX_LEADBYTES && info.LeadByte[r]; r += 2)
      for (int b = info.LeadByte[r]; b <= info.LeadByte[r + 1]; ++b) lead_[b] = any_ = true;
  }
  bool Any() const { return any_; }
  bool At(const std::string& path, size_t i) const {
    return i + 1 < path.size() && Lead(path[i]);
  }
  bool Lead(char c) const { return lead_[static_cast<BYTE>(c)]; }

 private:
  bool any_ = false;
  bool lead_[256] = {};
};

// The system's code page is read once; another one (for tests) on each call.
template <class F>
auto WithLeadBytes(UINT codePage, F f) {
  if (codePage == CP_ACP) {
    static const LeadBytes system(CP_ACP);
    return f(system);
  }
  return f(LeadBytes(codePage));
}

}  // namespace

bool AsciiSameText(const char* a, const char* b, UINT codePage) {
  return WithLeadBytes(codePage, [&](const LeadBytes& leads) {
    for (;; ++a, ++b) {
      char x = *a, y = *b;
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
      if (x != y) return false;
      if (!x) return true;
      // The same lead byte: the bytes after it are compared as they are.
      if (leads.Lead(*a)) {
        ++a, ++b;
        if (*a != *b) return false;
        if (!*a) return true;
      }
    }
  });
}

namespace {

// The first byte at or after `from` that is `a` or `b` and no trail byte of
// a double-byte character (`from` starts a character).
size_t NextOf(const std::string& path, size_t from, char a, char b, const LeadBytes& leads) {
  for (size_t i = from; i < path.size(); ++i) {
    if (leads.At(path, i)) {
      ++i;
      continue;
    }
    if (path[i] == a || path[i] == b) return i;
  }
  return std::string::npos;
}

// The last such byte. Where the code page has double-byte characters only a
// scan from the start tells a trail byte from a separator; elsewhere the last
// one found from the end is it.
size_t LastOf(const std::string& path, char a, char b, UINT codePage) {
  return WithLeadBytes(codePage, [&](const LeadBytes& leads) {
    if (!leads.Any()) {
      for (size_t i = path.size(); i-- > 0;)
        if (path[i] == a || path[i] == b) return i;
      return std::string::npos;
    }
    size_t last = std::string::npos;
    for (size_t i = NextOf(path, 0, a, b, leads); i != std::string::npos;
         i = NextOf(path, i + 1, a, b, leads))
      last = i;
    return last;
  });
}

}  // namespace

bool LeadByteAt(const std::string& path, size_t i, UINT codePage) {
  return WithLeadBytes(codePage, [&](const LeadBytes& leads) { return leads.At(path, i); });
}

size_t LastSeparator(const std::string& path, UINT codePage) {
  return LastOf(path, '\\', ':', codePage);
}

size_t NextBackslash(const std::string& path, size_t from, UINT codePage) {
  return WithLeadBytes(codePage, [&](const LeadBytes& leads) {
    return NextOf(path, from, '\\', '\\', leads);
  });
}

bool EndsInBackslash(const std::string& path, UINT codePage) {
  return !path.empty() && LastOf(path, '\\', '\\', codePage) == path.size() - 1;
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
