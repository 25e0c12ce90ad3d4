// Adding the design packages of a run to the IDEs they were built for: which
// of those IDEs are here, and each IDE's list of packages in the registry of
// the desktop's user. A package's new value is written before the value of
// an earlier install of it goes, so that the IDE never loses a package it
// had, whatever call fails or wherever the program is stopped.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "files/packageinfo.h"
#include "wizard/ides.h"
#include "wizard/runreport.h"

// A design package that the run put in place and that names its IDE.
struct IdePackage {
  std::string name;          // its file name
  std::wstring path;         // where it lies, as every process reads it
  std::wstring description;  // what the IDE lists it as
  Machine machine;
  // The library's run-time packages that it needs and that the folder lacks.
  std::vector<std::string> lacks;
};

// One IDE that is here, with the list its packages go to: the 32-bit IDE's,
// or its 64-bit edition's.
struct IdeTarget {
  const Ide* ide;
  bool x64;
  std::vector<size_t> packages;  // of IdePlan::packages
  std::wstring rootDir;          // the IDE's folder, "" where unknown

  std::string Name() const;  // "Delphi 6", "RAD Studio 12 Athens (64-bit)"
};

struct IdePlan {
  std::vector<IdePackage> packages;
  std::vector<IdeTarget> targets;
  // Whether any IDE here would get a package.
  bool HasOffer() const;
};

// The IDEs here (a key with a list of packages in `hive`) for the design
// packages that the run put in place.
IdePlan PlanIdeRegistration(HKEY hive, const RunReport& report);

// Whether the IDE's program runs: it would write its list over ours when it
// closes. One whose folder is unknown is taken to be any program of its name.
bool IdeRunning(const IdeTarget& target);

// What became of one IDE's list.
struct IdeOutcome {
  struct Replaced {
    std::string name;
    std::wstring earlier;  // the value of the earlier install, as it was written
  };
  struct Failure {
    std::string what;  // "adding dclvardex.bpl", ...
    LONG error;
  };
  const IdeTarget* target = nullptr;
  bool skipped = false;  // the IDE was running and the user went on without it
  LONG openError = 0;    // its list could not be opened: nothing was written
  std::vector<std::string> added;
  std::vector<Replaced> replaced;
  std::vector<std::string> already;      // registered there before, at the same path
  std::vector<std::string> switchedOff;  // the user switched it off there: left so
  std::vector<std::string> lacking;      // not added: see IdePackage::lacks
  std::vector<Failure> failures;
};

// Adds the target's packages to its list in `hive`.
IdeOutcome RegisterWithIde(HKEY hive, const IdeTarget& target, const IdePlan& plan);
