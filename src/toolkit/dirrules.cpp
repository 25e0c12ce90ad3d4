/*
 * Turns paths, drive types and volume flags into the text and entries to be shown, working on its
 * arguments alone. DrivePart splits the drive or share off a path; DriveLetterOf, VolumeRoot and
 * FolderEntries build on it.
 */
#include "toolkit/dirrules.h"

#include <algorithm>

#include "toolkit/strutils.h"

namespace {

bool IsDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsUnc(const std::string& path) {
  return path.size() > 2 && path[0] == '\\' && path[1] == '\\';
}

// Position of the next "\" at or after `from` that is not the trail byte of
// a double-byte character; npos when there is none.
size_t NextBackslash(const std::string& path, size_t from) {
  for (size_t i = from; i < path.size(); ++i) {
    // A trail byte can have the backslash's code: in code page 932 the bytes 0x95 0x5C are one
    // character. Both are skipped together; a lead byte that ends the string has no trail byte to
    // skip.
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (path[i] == '\\') return i;
  }
  return std::string::npos;
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  const std::string x = AsciiLowerCase(a), y = AsciiLowerCase(b);
  if (x != y) {
    // Compared as unsigned, bytes above 127 sort after the ASCII letters.
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
      return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
    });
  }
  return a < b;  // names that differ only in case, on a case-sensitive volume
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
    // An unknown type or a missing root has no kind.
    default:
      return std::nullopt;
  }
}

bool ShowsLabel(DriveKind kind) { return kind != DriveKind::Removable; }

std::string DriveEntryText(char letter, DriveKind kind, const std::string& label,
                           const std::string& networkName) {
  std::string text = AsciiLowerCase(std::string(1, letter)) + ":";
  // Examples: a removable drive A gives "a:", a fixed C labelled "SYSTEM" gives "c: [system]". A
  // network drive without a network name falls through to its label, and an empty label leaves
  // "[]".
  if (kind == DriveKind::Removable) return text;
  if (kind == DriveKind::Network && !networkName.empty())
    return text + " " + AsciiLowerCase(networkName);
  return text + " [" + AsciiLowerCase(label) + "]";
}

std::string DrivePart(const std::string& path) {
  if (IsUnc(path)) {
    // The search starts past the two leading backslashes: "\\server\share\dir" gives
    // "\\server\share". Without a folder after the share, the whole path is the drive part.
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
  // Only a letter and colon make two characters; a UNC part is longer.
  return drive.size() == 2 ? AsciiLowerCase(drive)[0] : '\0';
}

std::string VolumeRoot(const std::string& path) { return DrivePart(path) + "\\"; }

bool ShowsLowerCase(DWORD fsFlags) {
  return !(fsFlags & (FILE_CASE_PRESERVED_NAMES | FILE_CASE_SENSITIVE_SEARCH));
}

bool SameDirectory(const std::string& a, const std::string& b, DWORD fsFlags) {
  if (fsFlags & FILE_CASE_SENSITIVE_SEARCH) return a == b;
  return AsciiSameText(a.c_str(), b.c_str());
}

std::vector<FolderEntry> FolderEntries(const std::string& directory,
                                       std::vector<std::string> subfolders, DWORD fsFlags) {
  const bool lower = ShowsLowerCase(fsFlags);
  const auto shown = [lower](const std::string& name) {
    return lower ? AsciiLowerCase(name) : name;
  };
  const std::string drive = DrivePart(directory);
  std::vector<FolderEntry> entries;
  // The volume's top: "C:\" for a drive, "\\server\share" for a share.
  entries.push_back({IsUnc(drive) ? drive : drive + "\\", 0, FolderPicture::Open, drive + "\\"});
  // For "C:\Dos\Bin" the chain starts with "C:\" at level 0, then gains "Dos" at level 1 with path
  // "C:\Dos" and "Bin" at level 2.
  for (size_t start = drive.size(); start < directory.size();) {
    size_t end = NextBackslash(directory, start);
    if (end == std::string::npos) end = directory.size();
    // The backslash after the drive, a doubled one or a trailing one leaves an empty piece, which
    // gets no entry.
    if (end > start) {
      const int level = static_cast<int>(entries.size());
      entries.push_back({shown(directory.substr(start, end - start)), level, FolderPicture::Open,
                         directory.substr(0, end)});
    }
    start = end + 1;
  }
  // The last entry of the chain is the chosen directory's own.
  entries.back().picture = FolderPicture::Current;
  // At a volume's top this is the first entry, so it turns from Open to Current.
  entries.back().path = directory;

  std::sort(subfolders.begin(), subfolders.end(), LessIgnoringCase);
  // Subfolders lie one level below the chosen directory: level 3 in the example above.
  const int level = static_cast<int>(entries.size());
  // A top such as "C:\" already ends in a backslash and gets no second one.
  const std::string parent =
      directory.empty() || directory.back() == '\\' ? directory : directory + "\\";
  for (const std::string& name : subfolders)
    entries.push_back({shown(name), level, FolderPicture::Closed, parent + name});
  return entries;
}
