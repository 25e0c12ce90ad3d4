// Windows XP has no GetTickCount64, and a program that imports it does not
// start there. The thread library that the C++ runtime is linked with
// (winpthreads) calls it for the timeouts of its waits, through the import's
// address slot: this file fills that slot itself, so that the i686 setup.exe
// imports no such function. The slot calls the system's function where
// KERNEL32 has it (Vista and later), and on XP counts GetTickCount's wraps.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "files/sysapi.h"

namespace {

using TickCount64Function = ULONGLONG(WINAPI*)();

ULONGLONG WINAPI WrappingTickCount64() {
  // The latest reading, extended to 64 bits. Readings further apart than
  // 49.7 days would miss a wrap; the waits that ask are far shorter.
  static std::atomic<std::uint64_t> latest{0};
  std::uint64_t seen = latest.load();
  std::uint64_t now;
  do {
    now = ExtendTickCount(seen, Sys().GetTickCount());
  } while (now > seen && !latest.compare_exchange_weak(seen, now));
  return now > seen ? now : seen;
}

// Looked up while the program starts, not on first use: the guard of a
// local static would wait on the very thread library that calls here. A call
// before then counts the wraps too.
const TickCount64Function systemTickCount64 =
    Kernel32Function<TickCount64Function>("GetTickCount64");

ULONGLONG WINAPI TickCount64() {
  return systemTickCount64 ? systemTickCount64() : WrappingTickCount64();
}

}  // namespace

// The name the linker gives the address slot of KERNEL32's GetTickCount64 in
// a 32-bit program.
extern "C" {
__attribute__((used)) TickCount64Function tickCount64Slot __asm__("__imp__GetTickCount64@0") =
    TickCount64;
}
