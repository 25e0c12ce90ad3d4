#include "wizard/runreport.h"

#include "files/fileops.h"

namespace {

const char kDoneMessage[] = "Setup done.";
const char kInstallHint[] =
    "Now you have to install Vardex design packages in your Borland environment";

std::string Counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One entry of the report: a path, what was done with it, and the system's
// reason; the first entry of a section brings its heading.
std::string Entry(const char* heading, bool first, const std::string& what, DWORD error) {
  return (first ? std::string(heading) + "\n\n" : std::string()) + what + ":\n" +
         SystemErrorText(error);
}

std::string InUseBy(const std::vector<std::string>& holders) {
  std::string line = "In use by: ";
  for (const std::string& holder : holders)
    line += (&holder == &holders.front() ? "" : ", ") + holder;
  return line;
}

}  // namespace

std::string TryingAgainCaption(size_t packages) {
  return Counted(packages, "package was", "packages were") + " in use: trying again...";
}

void RunReport::Show() const {
  if (Complete())
    MessageDlg(kDoneMessage, TMsgDlgType::mtWarning);
  else
    MessageDlg(Message(), TMsgDlgType::mtError);
  ShowMessage(kInstallHint);
}

TMessage RunReport::Message() const {
  TMessage message;
  if (total == 0) {
    message.text = "The folder " + searched +
                   " and its subfolders hold no package file (\".bpl\", \".dpl\"): nothing "
                   "was installed. Go back to the first page and choose the folder of the "
                   "unpacked Vardex library.";
  } else {
    message.text =
        std::to_string(copied) + " of " + std::to_string(total) + " package files were copied";
    if (inPlace > 0) message.text += ", " + std::to_string(inPlace) + " were already in place";
    message.text += ".";
  }
  if (!unreadFolders.empty())
    message.text +=
        " " + Counted(unreadFolders.size(), "folder", "folders") + " could not be read.";
  if (!unusableNames.empty())
    message.text += " " + Counted(unusableNames.size(), "name", "names") +
                    " cannot be written in this system's code page.";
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
  message.more = [](size_t left) {
    return "... and " + std::to_string(left) + " more. Press Ctrl+C to copy the whole report.";
  };
  if (named) message.closing = "Close the programs named above and run setup again.";
  return message;
}
