// Linked into a copy of setup.exe for tests/e2e/stop-at-every-call.sh. It
// counts the calls that a setup run (from "Run setup!" until the page is idle
// again) makes through the system seam, reporting each on standard output,
// and ends its own process on the spot, as a power cut or a kill would, at
// the call that VARDEX_STOP_AT numbers (from 1). The call that VARDEX_FAIL_AT
// numbers fails, as counted_seam.cpp fails it, so that a stop can also land
// on a path that only a failure opens. VARDEX_SYSTEM_DIR, when set, is the
// system folder that page 2 offers.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "counted_seam.h"
#include "wizard/umain.h"

namespace {

size_t stopAt = 0;
size_t failAt = 0;
size_t calls = 0;
wchar_t systemDir[MAX_PATH] = L"";
CountedSeam* seam = nullptr;

void BeforeCall(const char* entry) {
  if (!Form1 || !Form1->Button4 || Form1->Button4->Enabled()) return;
  // The seam counts from the start of the process; the run's calls from 1.
  if (++calls == 1 && failAt) seam->FailAt(seam->Count() - 1 + failAt);
  std::printf("stop-at: call %u %s\n", static_cast<unsigned>(calls), entry);
  std::fflush(stdout);
  if (calls == stopAt) TerminateProcess(GetCurrentProcess(), 9);
}

UINT WINAPI OfferedSystemDirectory(LPWSTR buffer, UINT size) {
  const UINT length = static_cast<UINT>(std::wcslen(systemDir));
  if (length >= size) return length + 1;
  std::wcscpy(buffer, systemDir);
  return length;
}

const bool started = [] {
  if (const char* k = std::getenv("VARDEX_STOP_AT")) stopAt = std::strtoul(k, nullptr, 10);
  if (const char* k = std::getenv("VARDEX_FAIL_AT")) failAt = std::strtoul(k, nullptr, 10);
  if (GetEnvironmentVariableW(L"VARDEX_SYSTEM_DIR", systemDir, MAX_PATH))
    Sys().GetSystemDirectory = OfferedSystemDirectory;
  seam = new CountedSeam();  // for the whole process
  seam->BeforeEachCall(BeforeCall);
  seam->Restart();
  return true;
}();

}  // namespace
