// The program's entry: the application with its one dialog.
#include <windows.h>

#include "controls/application.h"
#include "files/sysapi.h"
#include "wizard/umain.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Load system DLLs from the system folder only, never from the folder that
  // holds the program (where an unpacked archive may have planted one).
  RestrictDllSearch();

  TApplication application;
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
