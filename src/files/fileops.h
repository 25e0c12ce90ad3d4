// The process's current directory, which the folder lists move, the volume
// that holds a path, and the texts of error codes.
#pragma once

#include <windows.h>

#include <string>

// The text for an error code, without a trailing line break: the system's
// own, or the program's for its own codes.
std::string SystemErrorText(DWORD code);

// The process's current directory as the system reports it, spelled as
// AnsiPath spells it; where that fails, with "?" for what the code page
// cannot spell: a path that leads nowhere rather than to another folder.
// "" when the system cannot say, with its reason in `error` if given.
std::string CurrentDirectory(DWORD* error = nullptr);

// Changes the process's current directory; raises EInOutError on failure.
void ChangeDirectory(const std::string& path);

// The file-system flags of the volume that holds a full path; a volume that
// cannot be read counts as one that preserves case and ignores it. Never
// brings up a system prompt for a missing medium.
DWORD VolumeFlags(const std::string& path);
