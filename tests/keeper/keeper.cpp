// Keeps Wine's desktop open for as long as it runs.
//
// Wine closes its desktop a moment after the last program on it ends, and a
// program that starts while it closes finds no desktop ("The explorer process
// failed to start"). One test program after another does exactly that, so
// scripts/test.sh starts this one first and ends it last. It shows no window
// and takes no focus: a thread with a message queue on the desktop is enough.
// It prints "ready" once the desktop is there.
#include <windows.h>

#include <cstdio>

int main() {
  if (!GetDesktopWindow()) return 1;
  std::puts("ready");
  std::fflush(stdout);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
