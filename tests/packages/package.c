/* The code of a test package: a DLL that does nothing when loaded. Its
   resources say what package it is (package.rc.in). */
int __stdcall DllMainCRTStartup(void* module, unsigned long reason, void* reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return 1;
}
