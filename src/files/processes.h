// The running programs of one name and the files they were started from,
// read through the seam.
#pragma once

#include <string>
#include <vector>

// The full path of each running program whose file is named `exeName`
// (letter case aside); "" for one whose path cannot be read (another user's
// program on Windows XP, say).
std::vector<std::wstring> RunningPrograms(const std::wstring& exeName);
