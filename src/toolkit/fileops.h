// File operations of the setup run.
#pragma once

#include <windows.h>

#include <string>

// Whether two paths name one and the same existing file, however they are
// spelled: same volume and same file index.
bool SameFile(const std::string& a, const std::string& b);

// Copies `source` to `target`, replacing a file of that name. Returns 0 or
// the system's error code.
DWORD CopyFileReplacing(const std::string& source, const std::string& target);

// The system's own text for an error code, without a trailing line break.
std::string SystemErrorText(DWORD code);
