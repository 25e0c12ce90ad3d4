// Whether two paths name one and the same existing file, however they are
// spelled: same volume and same file index.
#pragma once

#include <string>

bool SameFile(const std::string& a, const std::string& b);
