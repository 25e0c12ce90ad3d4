// The millisecond count that goes on where the system's 32-bit one wraps.
#include <gtest/gtest.h>

#include "files/sysapi.h"

namespace {

TEST(TickCount, ExtendsAcrossTheWrapOfTheSystemCount) {
  struct Case {
    ULONGLONG latest;
    DWORD now;
    ULONGLONG expected;
  };
  const Case cases[] = {
      {0, 5, 5},
      {0xFFFFFFF0ull, 0xFFFFFFFF, 0xFFFFFFFFull},
      {0xFFFFFFF0ull, 0x10, 0x100000010ull},      // the first wrap
      {0x2FFFFFFF0ull, 0x3, 0x300000003ull},      // a later one
      {0x100000010ull, 0x10, 0x100000010ull},     // the same reading
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtendTickCount(c.latest, c.now), c.expected) << c.latest << " " << c.now;
}

}  // namespace
