/*
 * Words the outcome of a setup run from the counters and lists that the walk and the copies filled
 * in. Show picks the kind of dialog from Complete() and leftOut, then shows the reminder after it.
 * Message builds its opening text and its entries from the same lists, in the same order, so that
 * the two parts match. Reminder works from the placed list, which Placed keeps to one record per
 * file name.
 */
#include "wizard/runreport.h"

#include <algorithm>

#include "base/strutils.h"
#include "files/fileops.h"
#include "wizard/ides.h"

namespace {

const char kDoneMessage[] = "Setup done.";
const char kInstallHint[] =
    "Now you have to install Vardex design packages in your Borland environment";

// The phrases may carry their verb: 1 gives "1 package was", while 0 or 3 takes the plural, "3
// packages were".
std::string Counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One entry of the report: a path, what was done with it, and the system's
// reason; the first entry of a section brings its heading.
std::string Entry(const char* heading, bool first, const std::string& what, DWORD error) {
  return (first ? std::string(heading) + "\n\n" : std::string()) + what + ":\n" +
         SystemErrorText(error);
}

// The first holder is told by its address, not its text, so a name that occurs twice still gets
// its comma. The loop variable has to stay a reference for this.
std::string InUseBy(const std::vector<std::string>& holders) {
  std::string line = "In use by: ";
  for (const std::string& holder : holders)
    line += (&holder == &holders.front() ? "" : ", ") + holder;
  return line;
}

const char* Bits(Machine machine) { return machine == Machine::X64 ? "64-bit" : "32-bit"; }

// Where the packages that `fits` left out belong, and which build puts them
// there.
std::string LeftOutSentence(size_t n, Machine fits, bool windows64, const std::string& folder) {
  // What was left out is taken to be for the opposite machine of the folder: with an X64 folder
  // the sentence speaks of 32-bit packages. It starts with a space because it is appended to
  // earlier text.
  const Machine other = fits == Machine::X64 ? Machine::X86 : Machine::X64;
  const char* them = n == 1 ? "it" : "them";
  std::string sentence = " " + Counted(n, "package was", "packages were") +
                         " left out, built for " + Bits(other) + " Windows: ";
  // No folder on a 32-bit Windows can take 64-bit packages, so the sentence ends here instead of
  // pointing to another folder and setup program.
  if (!windows64) return sentence + "this Windows is 32-bit and cannot use " + them + ".";
  sentence += std::string(Bits(fits)) + " programs, which load packages from " + folder +
              ", cannot load " + them + ". " + (n == 1 ? "It belongs" : "They belong") +
              " in the " + Bits(other) + " system folder, where ";
  sentence += other == Machine::X64 ? "x86_64\\setup.exe from the Vardex Setup archive"
                                    : "the setup.exe at the top of the Vardex Setup archive";
  return sentence + " puts " + them + ".";
}

std::string More(size_t left, const char* what) {
  return "... and " + std::to_string(left) + " more. Press Ctrl+C to copy the whole " + what + ".";
}

}  // namespace

// A later copy of the same name has overwritten the file, so its info must replace the earlier
// one, or the reminder would describe a package that is gone. The counter `copied` is raised by
// the callers: two sources of one name count as 2 copies but leave one record here.
void RunReport::Placed(const std::string& name, const PackageInfo& info) {
  for (CopiedPackage& p : placed)
    if (AsciiSameText(p.name.c_str(), name.c_str())) {
      p = {name, info};
      return;
    }
  placed.push_back({name, info});
}

std::string TryingAgainCaption(size_t packages) {
  return Counted(packages, "package was", "packages were") + " in use: trying again...";
}

void RunReport::Show() const {
  // A library that comes with both builds of its packages leaves one of
  // each out in every system folder: that is no failure.
  if (!Complete())
    MessageDlg(Message(), TMsgDlgType::mtError);
  else if (!leftOut.empty())
    MessageDlg(Message(), TMsgDlgType::mtInformation);
  else
    MessageDlg(kDoneMessage, TMsgDlgType::mtWarning);
  // Shown after a failed run too, since the packages that did get into place still have to be
  // installed.
  ShowMessage(Reminder());
}

TMessage RunReport::Message() const {
  TMessage message;
  // An empty search also makes Complete() false, so this text appears as an error. The sentences
  // on unreadable folders and names can still follow it and may explain why nothing was found.
  if (total == 0) {
    message.text = "The folder " + searched +
                   " and its subfolders hold no package file (\".bpl\", \".dpl\"): nothing "
                   "was installed. Go back to the first page and choose the folder of the "
                   "unpacked Vardex library.";
  } else {
    // With 12 packages, 7 copied, 3 in place and 2 left out, this reads "Setup done. 7 of 12
    // package files were copied, 3 were already in place."
    message.text = (Complete() ? std::string(kDoneMessage) + " " : std::string()) +
                   std::to_string(copied) + " of " + std::to_string(total) +
                   " package files were copied";
    if (inPlace > 0) message.text += ", " + std::to_string(inPlace) + " were already in place";
    message.text += ".";
  }
  if (!unreadFolders.empty())
    message.text +=
        " " + Counted(unreadFolders.size(), "folder", "folders") + " could not be read.";
  // These names never entered the package list, so `total` does not count them; without this
  // sentence the numbers above could look complete.
  if (!unusableNames.empty())
    message.text += " " + Counted(unusableNames.size(), "name", "names") +
                    " cannot be written in this system's code page.";
  if (!leftOut.empty()) {
    message.text += LeftOutSentence(leftOut.size(), fits, windows64, system);
    if (Complete())
      message.text += " This is as it should be with a library that comes with both builds.";
  }
  // The colon leads straight into the entries, so the failures have to be the first ones added
  // below. That is also why they pass no heading.
  if (!failures.empty()) message.text += " These could not be copied:";
  bool named = false;
  for (const CopyFailure& f : failures) {
    std::string entry = Entry("", false, f.source + "\nto " + f.target, f.error);
    if (!f.holders.empty()) entry += "\n" + InUseBy(f.holders);
    named = named || !f.holders.empty();
    message.entries.push_back(entry);
  }
  for (const PathProblem& p : unreadFolders)
    message.entries.push_back(
        Entry("These folders could not be read; packages in them were not looked for:",
              &p == &unreadFolders.front(), p.path, p.error));
  for (const PathProblem& p : unusableNames)
    message.entries.push_back(
        Entry("These names cannot be written in this system's code page and were skipped:",
              &p == &unusableNames.front(), p.path, p.error));
  // The mark names the machine of the packages left out, which is the opposite of the folder's.
  const std::string machine = fits == Machine::X64 ? " (32-bit)" : " (64-bit)";
  // Built without Entry, which would add a system error text: leaving a package out has no error
  // to explain.
  for (const std::string& path : leftOut)
    message.entries.push_back(
        (&path == &leftOut.front() ? "These packages were left out:\n\n" : "") + path + machine);
  message.more = [](size_t left) { return More(left, "report"); };
  if (named) message.closing = "Close the programs named above and run setup again.";
  return message;
}

// Lists the placed packages that an IDE can install, with their IDEs where the imports tell them.
TMessage RunReport::Reminder() const {
  TMessage message;
  message.text = kInstallHint;
  for (const CopiedPackage& p : placed) {
    // The flags count only where hasFlags is set, so that is tested first; run-only packages are
    // not for installing in an IDE.
    if (!p.info.hasFlags || (p.info.flags & kPackageRunOnly)) continue;
    std::string entry =
        p.info.description.empty() ? p.name : p.info.description + " (" + p.name + ")";
    // A 64-bit design package loads only in the 64-bit edition of an IDE.
    std::vector<const Ide*> ides = IdesFor(p.info.imports);
    const bool x64 = p.info.machine == Machine::X64;
    // Erasing shortens this local list of pointers and leaves the table alone. A 64-bit package
    // importing rtl280.bpl ends with an empty list, and its entry then names no IDE.
    if (x64)
      ides.erase(std::remove_if(ides.begin(), ides.end(), [](const Ide* i) { return !i->has64; }),
                 ides.end());
    if (!ides.empty()) entry += ", for " + IdeNames(ides) + (x64 ? " (64-bit)" : "");
    message.entries.push_back(entry);
  }
  // Without design packages the plain hint goes out, with no line announcing a list that would be
  // empty.
  if (message.entries.empty()) return message;
  message.text += "\n\nThe packages to install, in " + system + ":";
  message.more = [](size_t left) { return More(left, "list"); };
  return message;
}
