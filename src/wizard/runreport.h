// What one setup run came to, and what the user is told of it: the walk and
// the copies fill a report, and this file words it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "controls/msgdialog.h"
#include "files/packageinfo.h"

struct CopyFailure {
  std::string source;
  std::string target;
  DWORD error;
  std::vector<std::string> holders;  // the programs that have the target open, as named
};

struct PathProblem {
  std::string path;  // with "?" for characters the code page cannot spell
  DWORD error;
};

// A package that was put in place, with what it says of itself.
struct CopiedPackage {
  std::string name;  // its file name
  PackageInfo info;
};

struct RunReport {
  std::string searched;             // the folder whose tree was walked
  std::string system;               // the folder the packages went to
  Machine fits = Machine::Unknown;  // the machine whose packages that folder takes
  bool windows64 = true;            // false: 32-bit Windows, no 64-bit folder anywhere
  int total = 0;
  int copied = 0;
  int inPlace = 0;  // found inside the system directory: the file is its own target
  std::vector<CopyFailure> failures;
  std::vector<PathProblem> unreadFolders;  // their packages were never looked for
  std::vector<PathProblem> unusableNames;  // folders and package files the code page cannot name
  std::vector<std::string> leftOut;        // packages of the other machine than `fits`
  std::vector<CopiedPackage> placed;       // one per name: the copy that stayed
  std::vector<std::string> found;          // the file names of the packages the walk met

  // A copy of `name` took its place: it replaces one copied before under it.
  void Placed(const std::string& name, const PackageInfo& info);

  // Whether packages were found, every one is in place and every folder was read.
  bool Complete() const {
    return total > 0 && failures.empty() && unreadFolders.empty() && unusableNames.empty();
  }
  // The run's two messages: "Setup done." or the report, then the reminder.
  void Show() const;
  // The report shown when the run is not complete or left packages out.
  TMessage Message() const;
  // The reminder, with the packages to install in the IDE.
  TMessage Reminder() const;
};

// The progress line while the packages held a moment ago are tried again.
std::string TryingAgainCaption(size_t packages);
