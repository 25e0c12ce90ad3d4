// What the user is asked and told about adding the design packages to the
// IDEs: the offer, the question for an IDE that is running, and the report
// of what was added.
#pragma once

#include <string>
#include <vector>

#include "controls/msgdialog.h"
#include "wizard/ideregister.h"

extern const char kAddButton[];       // "Add to the IDE"
extern const char kNotNowButton[];    // "Not now"
extern const char kTryAgainButton[];  // "Try again"
extern const char kSkipButton[];      // "Skip"

// The offer: each IDE and the packages it would get. `otherUser`: the
// desktop user's identifier where the lists are not this account's.
TMessage IdeOffer(const IdePlan& plan, const std::string& folder, const std::wstring& otherUser);

// An IDE that is running: close it and try again, or skip it.
TMessage IdeRunningQuestion(const IdeTarget& target);

// What became of each IDE's list.
TMessage IdeReport(const std::vector<IdeOutcome>& outcomes, const IdePlan& plan,
                   const std::string& folder, const std::wstring& otherUser);
// Whether that report tells of a failure.
bool IdeReportFailed(const std::vector<IdeOutcome>& outcomes);
