/*
 * Holds the one table of system calls, built on the first use of Sys(), and looks up the network
 * call at run time.
 */
#include "toolkit/sysapi.h"

SystemApi& Sys() {
  static SystemApi api;
  return api;
}

DWORD APIENTRY SystemWNetGetConnection(LPCSTR localName, LPSTR remoteName, LPDWORD length) {
  using Function = DWORD(APIENTRY*)(LPCSTR, LPSTR, LPDWORD);
  static const Function function = [] {
    HMODULE mpr = LoadLibraryExA("mpr.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return mpr ? reinterpret_cast<Function>(
                     reinterpret_cast<void*>(GetProcAddress(mpr, "WNetGetConnectionA")))
               : nullptr;
  }();
  // A failed lookup is kept too, so later calls go on reporting ERROR_NOT_CONNECTED.
  return function ? function(localName, remoteName, length) : ERROR_NOT_CONNECTED;
}
