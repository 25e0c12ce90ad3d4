// File operations: those of the setup run, and the process's current
// directory, which the folder lists move.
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

// The process's current directory as the system reports it.
std::string CurrentDirectory();

// Changes the process's current directory; raises EInOutError on failure.
void ChangeDirectory(const std::string& path);

// The file-system flags of the volume that holds a full path; a volume that
// cannot be read counts as one that preserves case and ignores it. Never
// brings up a system prompt for a missing medium.
DWORD VolumeFlags(const std::string& path);
