// The names a folder holds, read at once, to tell which paths into it lead
// nowhere without asking the file system for each.
//
// Under Wine on a Unix file system, opening a name that is not there costs a
// read of the whole folder (the name is looked for in every letter case), so
// asking for N missing names in a folder of N files costs N reads of it; one
// listing answers them all.
#pragma once

#include <string>
#include <vector>

class TFolderNames {
 public:
  // Reads the folder's names now. A folder that cannot be read to its end
  // may hold anything.
  explicit TFolderNames(const std::string& folder);

  // False only when the folder, as read, held no entry that `name` would
  // open: names match as the file system matches them, in any letter case
  // and by the short form of a long name too.
  bool MayHold(const std::string& name) const;

 private:
  bool complete_ = false;
  std::vector<std::wstring> keys_;  // upper case, sorted
};
