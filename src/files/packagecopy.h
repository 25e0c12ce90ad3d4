// Copying a package into the system folder: under a temporary name, checked
// whole and flushed before one replacing rename gives it the package's name.
#pragma once

#include <windows.h>

#include <string>

#include "files/packageinfo.h"

// Copies `source` to `target`, replacing a file of that name. The copy is
// made under a temporary name in the target's folder and takes the target's
// name only when it is whole and on the disk, in one rename: whatever happens,
// a power cut too, `target` holds the old file or the new one, never a part,
// and a failed copy leaves no temporary file. Returns 0 or the error code:
// the system's, kErrorCopyNotWhole or kErrorOtherMachine.
//
// The copy is read back before it takes the name, through the handle that
// flushes it: `info`, where given, receives what the package says of itself.
// A package of another machine than `fits` (where that is known) does not
// take the name: it could not be loaded from the target's folder.
DWORD CopyFileReplacing(const std::string& source, const std::string& target,
                        Machine fits = Machine::Unknown, PackageInfo* info = nullptr);

// A copy that the system reported as done but whose size is not the
// original's. An application's own code (bit 29), unknown to the system.
constexpr DWORD kErrorCopyNotWhole = 0x20000001;
// A package that the target's folder cannot use: left out, not failed.
constexpr DWORD kErrorOtherMachine = 0x20000002;

// Whether `name` is one that CopyFileReplacing gives its temporary files.
bool IsTemporaryCopyName(const std::string& name);

// Removes the temporary files that copies in `folder` left when their
// process was ended mid-copy. One that a running copy still holds stays.
void RemoveLeftoverCopies(const std::string& folder);
