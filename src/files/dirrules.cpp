/*
 * Works out from plain values what a drive selector and a folder list show, without asking the
 * system anything. DrivePart is the base: the drive letter, the volume root and the start of the
 * folder chain all come from it. FolderEntries joins the pieces, with the chain of open folders
 * first and the sorted subfolders one level below it.
 */
#include "files/dirrules.h"

#include <algorithm>

#include "base/strutils.h"

namespace {

bool IsDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsUnc(const std::string& path) {
  return path.size() > 2 && path[0] == '\\' && path[1] == '\\';
}

}  // namespace

std::optional<DriveKind> DriveKindOf(UINT driveType) {
  switch (driveType) {
    case DRIVE_REMOVABLE:
      return DriveKind::Removable;
    case DRIVE_FIXED:
      return DriveKind::Fixed;
    case DRIVE_REMOTE:
      return DriveKind::Network;
    case DRIVE_CDROM:
      return DriveKind::CdRom;
    case DRIVE_RAMDISK:
      return DriveKind::RamDisk;
    default:
      return std::nullopt;
  }
}

bool ShowsLabel(DriveKind kind) { return kind != DriveKind::Removable; }

std::wstring DriveEntryText(char letter, DriveKind kind, const std::wstring& label,
                            const std::wstring& networkName) {
  std::wstring text = AsciiLowerCase(std::wstring(1, static_cast<wchar_t>(letter))) + L":";
  // A removable drive stops at the letter. A network drive Z without a known name but labelled
  // "Data" falls through to "z: [data]", and an empty label leaves empty brackets.
  if (kind == DriveKind::Removable) return text;
  if (kind == DriveKind::Network && !networkName.empty())
    return text + L" " + AsciiLowerCase(networkName);
  return text + L" [" + AsciiLowerCase(label) + L"]";
}

std::string DrivePart(const std::string& path) {
  if (IsUnc(path)) {
    // The search starts behind the two leading backslashes. In "\\srv\share\dir" it finds
    // positions 5 and 11, and the first 11 characters are the result; a path that ends before the
    // second one is returned whole.
    const size_t server = NextBackslash(path, 2);
    if (server == std::string::npos) return path;
    const size_t share = NextBackslash(path, server + 1);
    return share == std::string::npos ? path : path.substr(0, share);
  }
  if (path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0])) return path.substr(0, 2);
  return "";
}

char DriveLetterOf(const std::string& path) {
  const std::string drive = DrivePart(path);
  // Two characters can only be a letter and a colon, since a UNC part has at least three.
  return drive.size() == 2 ? AsciiLowerCase(drive)[0] : '\0';
}

// The path must be a full one: without a drive part the result is a lone backslash.
std::string VolumeRoot(const std::string& path) { return DrivePart(path) + "\\"; }

bool ShowsLowerCase(DWORD fsFlags) {
  return !(fsFlags & (FILE_CASE_PRESERVED_NAMES | FILE_CASE_SENSITIVE_SEARCH));
}

bool SameDirectory(const std::string& a, const std::string& b, DWORD fsFlags) {
  if (fsFlags & FILE_CASE_SENSITIVE_SEARCH) return a == b;
  return AsciiSameText(a.c_str(), b.c_str());
}

bool FolderNameLess(const std::string& a, const std::string& b) {
  const auto lower = [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
  };
  const size_t common = std::min(a.size(), b.size());
  int caseOnly = 0;  // the first difference in letter case alone: <0 when a's byte is lower
  for (size_t i = 0; i < common; ++i) {
    // Compared as unsigned, so bytes from 128 up sort after the ASCII characters.
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    const unsigned char lx = lower(x), ly = lower(y);
    if (lx != ly) return lx < ly;
    // Remembered but not yet decisive: a later real difference or the length goes first. "Abc"
    // comes before "abd" by the last letter, while "Abc" and "abc" are told apart here. Equal
    // names give false, as std::sort requires.
    if (caseOnly == 0) caseOnly = x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return caseOnly < 0;
}

std::vector<FolderEntry> FolderEntries(const std::string& directory,
                                       std::vector<Subfolder> subfolders, DWORD fsFlags,
                                       UINT codePage) {
  const bool lower = ShowsLowerCase(fsFlags);
  const auto shown = [lower](const std::string& name) {
    return lower ? AsciiLowerCase(name) : name;
  };
  const std::string drive = DrivePart(directory);
  std::vector<FolderEntry> entries;
  // The volume's top: "C:\" for a drive, "\\server\share" for a share.
  entries.push_back({IsUnc(drive) ? drive : drive + "\\", 0, FolderPicture::Open, drive + "\\"});
  // For "C:\Work\Src" the walk starts at the backslash at 2, whose empty part is skipped, then
  // adds "Work" at level 1 with path "C:\Work" and "Src" at level 2. Doubled backslashes add no
  // entry either.
  for (size_t start = drive.size(); start < directory.size();) {
    size_t end = NextBackslash(directory, start, codePage);
    if (end == std::string::npos) end = directory.size();
    if (end > start) {
      const int level = static_cast<int>(entries.size());
      entries.push_back({shown(directory.substr(start, end - start)), level, FolderPicture::Open,
                         directory.substr(0, end)});
    }
    start = end + 1;
  }
  // The last entry of the chain is the chosen directory's own.
  entries.back().picture = FolderPicture::Current;
  // Replaces the path put together above, so this entry carries the directory exactly as given,
  // with any closing backslash.
  entries.back().path = directory;

  std::sort(subfolders.begin(), subfolders.end(),
            [](const Subfolder& a, const Subfolder& b) { return FolderNameLess(a.name, b.name); });
  const int level = static_cast<int>(entries.size());
  // A root such as "C:\" already ends in a backslash and must not get a second one.
  const std::string parent =
      directory.empty() || EndsInBackslash(directory, codePage) ? directory : directory + "\\";
  entries.reserve(entries.size() + subfolders.size());
  for (Subfolder& s : subfolders) {
    // A name the code page cannot spell is shown as it is and opened through
    // its short name; without one it leads nowhere (an empty path).
    const bool spelled = s.realName.empty();
    // A reference into s, so the path has to be built before s.name is moved from below. Lowering
    // applies to the shown text; the path keeps the volume's spelling.
    const std::string& opened = spelled ? s.name : s.shortName;
    std::string path;
    if (!opened.empty()) {
      path.reserve(parent.size() + opened.size());
      path.append(parent).append(opened);
    }
    FolderEntry entry{lower ? AsciiLowerCase(std::move(s.name)) : std::move(s.name), level,
                      FolderPicture::Closed, std::move(path)};
    entry.realName = std::move(s.realName);
    entries.push_back(std::move(entry));
  }
  return entries;
}
