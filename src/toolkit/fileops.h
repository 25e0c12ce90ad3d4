// File operations: those of the setup run, and the process's current
// directory, which the folder lists move.
#pragma once

#include <windows.h>

#include <string>

// Whether two paths name one and the same existing file, however they are
// spelled: same volume and same file index.
bool SameFile(const std::string& a, const std::string& b);

// Copies `source` to `target`, replacing a file of that name. The copy is
// made under a temporary name in the target's folder and takes the target's
// name only when it is whole and on the disk, in one rename: whatever happens,
// a power cut too, `target` holds the old file or the new one, never a part,
// and a failed copy leaves no temporary file. Returns 0 or the error code:
// the system's, or kErrorCopyNotWhole.
DWORD CopyFileReplacing(const std::string& source, const std::string& target);

// A copy that the system reported as done but whose size is not the
// original's. An application's own code (bit 29), unknown to the system.
constexpr DWORD kErrorCopyNotWhole = 0x20000001;

// Whether `name` is one that CopyFileReplacing gives its temporary files.
bool IsTemporaryCopyName(const std::string& name);

// Removes the temporary files that copies in `folder` left when their
// process was ended mid-copy. One that a running copy still holds stays.
void RemoveLeftoverCopies(const std::string& folder);

// The text for an error code, without a trailing line break: the system's
// own, or the program's for its own codes.
std::string SystemErrorText(DWORD code);

// The process's current directory as the system reports it, spelled as
// AnsiPath spells it; where that fails, with "?" for what the code page
// cannot spell: a path that leads nowhere rather than to another folder.
std::string CurrentDirectory();

// A full path in the ANSI code page, exactly: each component that the code
// page cannot spell is replaced by its short (8.3) name, never by a best-fit
// look-alike. "" when such a component has no short name (the volume keeps
// none).
std::string AnsiPath(const std::wstring& path);

// The short name of `name` in `folder`, in the code page; "" when the volume
// keeps none.
std::string ShortName(const std::string& folder, const wchar_t* name);

// Changes the process's current directory; raises EInOutError on failure.
void ChangeDirectory(const std::string& path);

// The file-system flags of the volume that holds a full path; a volume that
// cannot be read counts as one that preserves case and ignores it. Never
// brings up a system prompt for a missing medium.
DWORD VolumeFlags(const std::string& path);
