// What one setup run came to, and what the user is told of it: the walk and
// the copies fill a report, and this file words it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "controls/msgdialog.h"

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

struct RunReport {
  std::string searched;  // the folder whose tree was walked
  int total = 0;
  int copied = 0;
  int inPlace = 0;  // found inside the system directory: the file is its own target
  std::vector<CopyFailure> failures;
  std::vector<PathProblem> unreadFolders;  // their packages were never looked for
  std::vector<PathProblem> unusableNames;  // folders and package files the code page cannot name

  // Whether packages were found, every one is in place and every folder was read.
  bool Complete() const {
    return total > 0 && failures.empty() && unreadFolders.empty() && unusableNames.empty();
  }
  // The run's two messages: "Setup done." or the report, then the reminder.
  void Show() const;
  // The report shown when the run is not complete.
  TMessage Message() const;
};

// The progress line while the packages held a moment ago are tried again.
std::string TryingAgainCaption(size_t packages);
