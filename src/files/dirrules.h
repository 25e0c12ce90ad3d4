// Rules of the drive selector and the folder list, as plain functions of
// values: entry texts, the chain of a path, what opening an entry sets, and
// the letter-case rules of a volume.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// The drive types that the drive selector lists.
enum class DriveKind { Removable, Fixed, Network, CdRom, RamDisk };

// The kind for a result of GetDriveType; nothing for types that are not listed.
std::optional<DriveKind> DriveKindOf(UINT driveType);

// Whether the selector reads the volume label of a drive of this kind.
bool ShowsLabel(DriveKind kind);

// The selector's text for a drive: the letter in lower case and a colon; for
// fixed, CD-ROM and RAM drives a blank and the label in brackets; for network
// drives a blank and the network name, or the bracketed label when no network
// name is known. Label and network name are lower-cased, and otherwise as
// they are, whatever the code page spells.
std::wstring DriveEntryText(char letter, DriveKind kind, const std::wstring& label,
                            const std::wstring& networkName);

// "C:" for a path on a drive, "\\server\share" for a UNC path, "" otherwise.
std::string DrivePart(const std::string& path);

// The drive letter of a path in lower case; 0 for a UNC or relative path.
char DriveLetterOf(const std::string& path);

// The root of the volume that holds a full path, as GetVolumeInformation
// takes it: "C:\" or "\\server\share\".
std::string VolumeRoot(const std::string& path);

// Names are shown in lower case on a volume that neither preserves their case
// nor treats them as case-sensitive (file-system flags of GetVolumeInformation).
bool ShowsLowerCase(DWORD fsFlags);

// Two spellings of a directory are the same: exactly on a case-sensitive
// volume, ignoring the case of the ASCII letters otherwise.
bool SameDirectory(const std::string& a, const std::string& b, DWORD fsFlags);

enum class FolderPicture { Open, Current, Closed };

// One entry of a folder list: what it shows, at which indent level, with
// which picture, and the path that opening it sets. A name that the code
// page cannot spell exactly is shown from `realName` (`text` then holds it
// with "?" for what the code page lacks); an entry whose path is empty
// cannot be opened.
struct FolderEntry {
  std::string text;
  int level;
  FolderPicture picture;
  std::string path;
  std::wstring realName = {};

  bool operator==(const FolderEntry& o) const {
    return text == o.text && level == o.level && picture == o.picture && path == o.path &&
           realName == o.realName;
  }
};

// A subfolder as the volume lists it: its name in the code page; for a name
// the code page cannot spell exactly, also the name as it is and the short
// (8.3) name that leads to it, "" where the volume keeps none.
struct Subfolder {
  Subfolder(const char* n) : name(n) {}
  Subfolder(std::string n) : name(std::move(n)) {}
  Subfolder(std::string n, std::wstring real, std::string shortName)
      : name(std::move(n)), realName(std::move(real)), shortName(std::move(shortName)) {}
  std::string name;
  std::wstring realName;
  std::string shortName;
};

// The order of a folder list's subfolders: byte by byte with the 26 ASCII
// letters lowered, a shorter name before a longer one it begins; names that
// differ only in letter case (on a case-sensitive volume) by their bytes as
// they are. Allocates nothing.
bool FolderNameLess(const std::string& a, const std::string& b);

// The entries of a folder list on `directory` (a full path as the system
// reports it): the chain from the volume's top down to the directory itself,
// then the given subfolders sorted ignoring letter case. `codePage` is for
// tests: the path's double-byte characters are those of that code page.
std::vector<FolderEntry> FolderEntries(const std::string& directory,
                                       std::vector<Subfolder> subfolders, DWORD fsFlags,
                                       UINT codePage = CP_ACP);
