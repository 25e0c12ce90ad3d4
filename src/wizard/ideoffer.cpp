/*
 * Composes the messages about adding design packages to IDEs: the offer beforehand, the question
 * when an IDE is running, and the report of the outcomes. Nothing is installed here; the plan and
 * the outcomes come in finished and are only put into words. Offer and report both go through
 * ForUser and Lacking, so they name the other account and the missing packages in the same way.
 */
#include "wizard/ideoffer.h"

#include "files/fileops.h"
#include "files/names.h"

const char kAddButton[] = "Add to the IDE";
const char kNotNowButton[] = "Not now";
// IdeRunningQuestion quotes this caption, so its text follows a change made here.
const char kTryAgainButton[] = "Try again";
const char kSkipButton[] = "Skip";

namespace {

std::string Ansi(const std::wstring& wide) {
  bool exact;
  // The exact flag is ignored: this text is for reading, so a character that the code page cannot
  // spell may be replaced.
  return ToAnsi(wide.c_str(), exact);
}

std::string Listed(const IdePackage& p) {
  bool exact;
  const std::string description = ToAnsi(p.description.c_str(), exact);
  // A description equal to the name is not repeated; otherwise "Grid Tools" for gt70 reads "Grid
  // Tools (gt70)".
  return description == p.name ? p.name : description + " (" + p.name + ")";
}

std::string Lines(const std::vector<std::string>& names, const char* what) {
  std::string text;
  // Each name brings its own leading line break, so an empty list adds nothing; "a" and "b" after
  // "added " give the two lines "added a" and "added b".
  for (const std::string& name : names) text += "\n" + std::string(what) + name;
  return text;
}

std::string ForUser(const std::wstring& otherUser) {
  if (otherUser.empty()) return "";
  // The leading space joins this sentence to the text it is appended to.
  return " Setup runs as another account than the user logged on to Windows: the packages go "
         "to that user's IDEs (" +
         Ansi(otherUser) + ").";
}

// The packages that need one of the library's that the folder lacks.
std::string Lacking(const IdePlan& plan, const std::string& folder) {
  std::string text;
  for (const IdePackage& p : plan.packages)
    for (const std::string& lack : p.lacks)
      text += "\n" + p.name + " needs " + lack + ", which is not in " + folder + ".";
  return text.empty() ? text
                      : "Not added: an IDE cannot load a package without the packages it "
                        "needs." +
                            text;
}

}  // namespace

TMessage IdeOffer(const IdePlan& plan, const std::string& folder, const std::wstring& otherUser) {
  TMessage message;
  message.text =
      "Setup can add the design packages to the IDEs they were built for, so that each IDE "
      "loads them at its next start." +
      ForUser(otherUser);
  for (const IdeTarget& t : plan.targets) {
    std::string entry;
    // The targets hold indexes into plan.packages, so its order must not change once they are set.
    // Packages that lack something are left to the Lacking entry, and an IDE with no others gets
    // no entry.
    for (size_t i : t.packages)
      if (plan.packages[i].lacks.empty()) entry += "\n" + Listed(plan.packages[i]);
    if (!entry.empty()) message.entries.push_back(t.Name() + ":" + entry);
  }
  const std::string lacking = Lacking(plan, folder);
  if (!lacking.empty()) message.entries.push_back(lacking);
  message.closing =
      "An earlier install of the same package in the IDE is replaced. The IDE's Install "
      "Packages dialog takes them out again.";
  return message;
}

TMessage IdeRunningQuestion(const IdeTarget& target) {
  TMessage message;
  const std::string name = target.Name();
  message.text = name +
                 " is running. It writes its list of packages when it closes, over what "
                 "setup would add now. Close " +
                 name + ", then press \"" + kTryAgainButton + "\"; or skip it, and " + name +
                 " gets no packages now.";
  return message;
}

bool IdeReportFailed(const std::vector<IdeOutcome>& outcomes) {
  // Packages that were already there, replaced or switched off in the IDE do not count as
  // failures, and neither does an empty list of outcomes.
  for (const IdeOutcome& o : outcomes)
    if (o.skipped || o.openError || !o.failures.empty() || !o.lacking.empty()) return true;
  return false;
}

TMessage IdeReport(const std::vector<IdeOutcome>& outcomes, const IdePlan& plan,
                   const std::string& folder, const std::wstring& otherUser) {
  TMessage message;
  message.text = IdeReportFailed(outcomes)
                     ? "Not every design package could be added to the IDEs."
                     : "The design packages were added to the IDEs. They load at each IDE's "
                       "next start.";
  message.text += ForUser(otherUser);
  for (const IdeOutcome& o : outcomes) {
    std::string entry = o.target->Name() + ":";
    // The lists of packages are read only when the IDE was neither skipped nor failed to open.
    if (o.skipped) {
      entry += "\nnothing added: it was running";
    } else if (o.openError) {
      entry += "\nnothing added, its list of packages could not be opened: " +
               SystemErrorText(static_cast<DWORD>(o.openError));
    } else {
      entry += Lines(o.added, "added ");
      for (const IdeOutcome::Replaced& r : o.replaced)
        entry += "\n" + r.name + " replaces " + Ansi(r.earlier);
      entry += Lines(o.already, "already there: ");
      entry += Lines(o.switchedOff, "switched off in the IDE, left so: ");
      entry += Lines(o.lacking, "not added, a package it needs is missing: ");
      for (const IdeOutcome::Failure& f : o.failures)
        entry += "\nfailed " + f.what + ": " + SystemErrorText(static_cast<DWORD>(f.error));
    }
    message.entries.push_back(entry);
  }
  // The entries above say per IDE which packages were left out; this one says what each of them
  // needs.
  const std::string lacking = Lacking(plan, folder);
  if (!lacking.empty()) message.entries.push_back(lacking);
  message.more = [](size_t left) {
    return "... and " + std::to_string(left) + " more. Press Ctrl+C to copy the whole report.";
  };
  return message;
}
