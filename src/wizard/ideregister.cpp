#include "wizard/ideregister.h"

#include <algorithm>

#include "base/strutils.h"
#include "files/names.h"
#include "files/processes.h"
#include "files/registry.h"
#include "files/samefile.h"
#include "files/sysapi.h"

namespace {

bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                        b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::wstring FileNameOf(const std::wstring& path) {
  const size_t sep = path.find_last_of(L"\\/:");
  return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

std::wstring IdeKey(const Ide& ide) { return std::wstring(L"Software\\") + ide.key; }

std::wstring ListKey(const IdeTarget& target, const wchar_t* list) {
  return IdeKey(*target.ide) + L"\\" + list + (target.x64 ? L" x64" : L"");
}

// The folder the IDE's values name: its RootDir, in the user's key or,
// machine-wide, in the one that its 32-bit setup wrote. No "\" at the end.
std::wstring RootDir(HKEY hive, const Ide& ide) {
  std::wstring root;
  RegistryKey key;
  if (key.Open(hive, IdeKey(ide), KEY_QUERY_VALUE) != ERROR_SUCCESS ||
      key.ReadString(L"RootDir", root) != ERROR_SUCCESS || root.empty()) {
    root.clear();
    if (key.Open(HKEY_LOCAL_MACHINE, IdeKey(ide), KEY_QUERY_VALUE | KEY_WOW64_32KEY) ==
        ERROR_SUCCESS)
      key.ReadString(L"RootDir", root);
  }
  while (!root.empty() && root.back() == L'\\') root.pop_back();
  return root;
}

// A value's name as the IDE reads it: $(BDS), $(DELPHI) and $(BCB) at its
// start stand for the IDE's folder.
std::wstring Expanded(const std::wstring& name, const std::wstring& rootDir) {
  static const wchar_t* const kMacros[] = {L"$(BDS)", L"$(DELPHI)", L"$(BCB)"};
  if (rootDir.empty()) return name;
  for (const wchar_t* macro : kMacros) {
    const std::wstring m = macro;
    if (name.size() >= m.size() && SameText(name.substr(0, m.size()), m))
      return rootDir + name.substr(m.size());
  }
  return name;
}

// The folder that the IDE is to read the packages from: on 64-bit Windows
// the 32-bit system folder by the name that every process reads it by.
std::wstring RegisteredFolder(const std::string& folder) {
  wchar_t wow64[MAX_PATH];
  const UINT n = Sys().GetSystemWow64Directory(wow64, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    const std::string ansi = AnsiPath(wow64);
    if (!ansi.empty() && SameFile(folder, ansi)) return wow64;
  }
  return WidePath(folder);
}

bool FileExists(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return Sys().GetFileAttributesEx(path.c_str(), GetFileExInfoStandard, &data) &&
         !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Installable(const PackageInfo& info) {
  return info.hasFlags && !(info.flags & kPackageRunOnly) && info.machine != Machine::Unknown;
}

}  // namespace

std::string IdeTarget::Name() const { return std::string(ide->name) + (x64 ? " (64-bit)" : ""); }

bool IdePlan::HasOffer() const {
  for (const IdeTarget& t : targets)
    for (size_t i : t.packages)
      if (packages[i].lacks.empty()) return true;
  return false;
}

IdePlan PlanIdeRegistration(HKEY hive, const RunReport& report) {
  IdePlan plan;
  if (!hive) return plan;
  std::wstring folder;
  for (const CopiedPackage& p : report.placed) {
    if (!Installable(p.info)) continue;
    const std::vector<const Ide*> ides = IdesFor(p.info.imports);
    if (ides.empty()) continue;
    std::vector<size_t> targets;
    for (const Ide* ide : ides) {
      const bool x64 = p.info.machine == Machine::X64;
      if (x64 && !ide->has64) continue;
      auto it = std::find_if(plan.targets.begin(), plan.targets.end(),
                             [&](const IdeTarget& t) { return t.ide == ide && t.x64 == x64; });
      if (it == plan.targets.end()) {
        IdeTarget target{ide, x64, {}, {}};
        // An IDE that its user started at least once has its list. One
        // whose list cannot be read is here too: the report says why it
        // got nothing.
        RegistryKey list;
        const LONG error = list.Open(hive, ListKey(target, L"Known Packages"), KEY_QUERY_VALUE);
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) continue;
        target.rootDir = RootDir(hive, *ide);
        plan.targets.push_back(target);
        it = plan.targets.end() - 1;
      }
      targets.push_back(static_cast<size_t>(it - plan.targets.begin()));
    }
    if (targets.empty()) continue;
    if (folder.empty()) folder = RegisteredFolder(report.system);
    IdePackage package;
    package.name = p.name;
    package.path =
        folder + (folder.empty() || folder.back() == L'\\' ? L"" : L"\\") + WidePath(p.name);
    package.description = WidePath(p.info.description.empty() ? p.name : p.info.description);
    package.machine = p.info.machine;
    // A package of the library that it needs: without it in the folder the
    // IDE would fail to load this one at every start.
    for (const std::string& import : p.info.imports) {
      const bool ofLibrary = std::any_of(
          report.found.begin(), report.found.end(),
          [&](const std::string& name) { return AsciiSameText(name.c_str(), import.c_str()); });
      if (ofLibrary && !FileExists(JoinPath(report.system, import)))
        package.lacks.push_back(import);
    }
    plan.packages.push_back(package);
    for (size_t t : targets) plan.targets[t].packages.push_back(plan.packages.size() - 1);
  }
  return plan;
}

bool IdeRunning(const IdeTarget& target) {
  for (const std::wstring& path : RunningPrograms(target.ide->program)) {
    if (path.empty() || target.rootDir.empty()) return true;
    const std::wstring under = target.rootDir + L"\\";
    if (path.size() > under.size() && SameText(path.substr(0, under.size()), under)) return true;
  }
  return false;
}

IdeOutcome RegisterWithIde(HKEY hive, const IdeTarget& target, const IdePlan& plan) {
  IdeOutcome outcome;
  outcome.target = &target;
  constexpr REGSAM kAccess = KEY_QUERY_VALUE | KEY_SET_VALUE;
  RegistryKey known, disabled;
  outcome.openError = known.Open(hive, ListKey(target, L"Known Packages"), kAccess);
  if (outcome.openError != ERROR_SUCCESS) return outcome;
  const LONG disabledError = disabled.Open(hive, ListKey(target, L"Disabled Packages"), kAccess);
  if (disabledError != ERROR_SUCCESS && disabledError != ERROR_FILE_NOT_FOUND)
    outcome.failures.push_back({"reading the switched-off packages", disabledError});

  // What the lists hold now: each package is weighed against them.
  std::vector<std::wstring> knownNames, disabledNames;
  if (const LONG error = known.ValueNames(knownNames)) {
    outcome.failures.push_back({"reading the list of packages", error});
    return outcome;
  }
  if (disabled.IsOpen()) {
    if (const LONG error = disabled.ValueNames(disabledNames)) {
      outcome.failures.push_back({"reading the switched-off packages", error});
      return outcome;
    }
  }
  const auto names = [&](const std::wstring& value, const std::wstring& path) {
    return SameText(Expanded(value, target.rootDir), path);
  };

  for (size_t i : target.packages) {
    const IdePackage& p = plan.packages[i];
    if (!p.lacks.empty()) {
      outcome.lacking.push_back(p.name);
      continue;
    }
    if (std::any_of(disabledNames.begin(), disabledNames.end(),
                    [&](const std::wstring& v) { return names(v, p.path); })) {
      outcome.switchedOff.push_back(p.name);
      continue;
    }
    const bool there = std::any_of(knownNames.begin(), knownNames.end(),
                                   [&](const std::wstring& v) { return names(v, p.path); });
    if (there) {
      outcome.already.push_back(p.name);
    } else if (const LONG error = known.WriteString(p.path, p.description)) {
      // The earlier install stays: the IDE keeps the package it had.
      outcome.failures.push_back({"adding " + p.name, error});
      continue;
    } else {
      outcome.added.push_back(p.name);
    }
    // Only now that the new value is there: the values of earlier installs.
    const std::wstring file = FileNameOf(p.path);
    for (auto [key, list] :
         {std::pair{&known, &knownNames}, std::pair{&disabled, &disabledNames}}) {
      if (!key->IsOpen()) continue;
      for (auto it = list->begin(); it != list->end();) {
        if (!SameText(FileNameOf(Expanded(*it, target.rootDir)), file) || names(*it, p.path)) {
          ++it;
          continue;
        }
        if (const LONG error = key->DeleteValue(*it)) {
          bool exact;
          outcome.failures.push_back({"removing " + ToAnsi(it->c_str(), exact), error});
          ++it;
          continue;
        }
        outcome.replaced.push_back({p.name, *it});
        it = list->erase(it);
      }
    }
  }
  return outcome;
}
