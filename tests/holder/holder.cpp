// Another program that has a file open without sharing, as an IDE that
// loaded a package does, or a virus scanner for a moment.
//
//   holder.exe FILE HELD-EVENT LET-GO-EVENT
//
// Opens FILE, sets the named event HELD-EVENT, and closes the file and ends
// once LET-GO-EVENT is set (or after two minutes, so that it never outlives
// a test that failed to say so).
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const HANDLE file = CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Made here when nobody waits for them yet: by hand, it holds the file
  // for its two minutes.
  const HANDLE held = CreateEventA(nullptr, TRUE, FALSE, argv[2]);
  const HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, argv[3]);
  if (file == INVALID_HANDLE_VALUE || !held || !letGo) return 1;
  SetEvent(held);
  WaitForSingleObject(letGo, 120000);
  CloseHandle(file);
  return 0;
}
