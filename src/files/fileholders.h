// Which programs hold a file open, where the system can tell.
#pragma once

#include <string>
#include <vector>

// The programs that have the file at `path` open, each as its name and its
// program file ("Example IDE (ide.exe)"), as the Restart Manager names them;
// none where the system has no Restart Manager, or it cannot tell.
std::vector<std::string> ProgramsUsing(const std::string& path);
