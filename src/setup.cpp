// The program's entry: the application with its one dialog.
#include <windows.h>

#include "toolkit/application.h"
#include "umain.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Load system DLLs from the system folder only, never from the folder that
  // holds the program (where an unpacked archive may have planted one).
  using SetDirs = BOOL(WINAPI*)(DWORD);
  if (auto set = reinterpret_cast<SetDirs>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories"))))
    set(LOAD_LIBRARY_SEARCH_SYSTEM32);

  TApplication application;
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
