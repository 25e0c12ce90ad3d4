// Linked into a copy of setup.exe for tests/e2e/stop-at-every-call.sh. It
// counts the calls that a setup run (from "Run setup!" until the page is idle
// again) makes through the system seam, reporting each on standard output,
// and ends its own process on the spot, as a power cut or a kill would, at
// the call that VARDEX_STOP_AT numbers (from 1). The run's first call of the
// entry that VARDEX_FAIL_AT names fails, as counted_seam.cpp fails it, so
// that a stop can also land on a path that only a failure opens.
// VARDEX_SYSTEM_DIR, when set, is the system folder that page 2 offers.
//
// The IDEs' keys (HKEY_CURRENT_USER\Software\Borland and \Embarcadero), read
// and written here directly, not through the seam, where the script would
// start a reg.exe for each (far slower under the i686 emulator): the file
// that VARDEX_IDES_SET names, before the process does anything else, sets
// them to hold exactly what it lists; and the process writes the values that
// they hold as it starts, to VARDEX_IDES_SEEN's name with ".start" appended,
// and as it ends (not when stopped), with ".end". Both files have one line
// for each key or value, in UTF-8: "KEY: NAME = DATA", "KEY:" for a key
// without values, KEY below HKEY_CURRENT_USER\Software.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "counted_seam.h"
#include "wizard/umain.h"

namespace {

size_t stopAt = 0;
const char* failEntry = nullptr;
size_t calls = 0;
wchar_t systemDir[MAX_PATH] = L"";
CountedSeam* seam = nullptr;

void BeforeCall(const char* entry) {
  if (!Form1 || !Form1->Button4 || Form1->Button4->Enabled()) return;
  ++calls;
  // Count() already counts this call: it fails, and no later one.
  if (failEntry && std::strcmp(entry, failEntry) == 0) {
    seam->FailAt(seam->Count());
    failEntry = nullptr;
  }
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

// The listing of processes shows none. What else runs in the prefix (Wine's
// own programs, other tests) would change its length, and with it the number
// of every later call, from one run to the next; and a listing changes
// nothing, so that a stop inside one leaves what a stop before it leaves. No
// IDE runs here.
BOOL WINAPI NoProcess(HANDLE, LPPROCESSENTRY32W) {
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE;
}

const wchar_t* const kIdeKeys[] = {L"Borland", L"Embarcadero"};
const std::wstring kSoftware = L"Software\\";
std::wstring idesSeen;

std::string Utf8(const std::wstring& text) {
  std::string out(text.size() * 3, '\0');
  out.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0],
                                 static_cast<int>(out.size()), nullptr, nullptr));
  return out;
}

std::wstring Wide(const std::string& text) {
  std::wstring out(text.size(), L'\0');
  out.resize(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0],
                                 static_cast<int>(out.size())));
  return out;
}

void DeleteTree(HKEY parent, const std::wstring& path) {
  HKEY key;
  if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
  wchar_t name[256];
  for (DWORD length = 256;
       RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       length = 256)
    DeleteTree(key, name);
  RegCloseKey(key);
  RegDeleteKeyW(parent, path.c_str());
}

void SetIdes(const wchar_t* file) {
  for (const wchar_t* ide : kIdeKeys) DeleteTree(HKEY_CURRENT_USER, kSoftware + ide);
  FILE* in = _wfopen(file, L"rb");
  if (!in) std::abort();
  char buffer[4096];
  while (std::fgets(buffer, sizeof(buffer), in)) {
    std::wstring line = Wide(buffer);
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
    const size_t colon = line.find(L':');
    if (colon == std::wstring::npos) continue;
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (kSoftware + line.substr(0, colon)).c_str(), 0, nullptr,
                        0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
      std::abort();
    const size_t equals = line.find(L" = ", colon);
    if (equals != std::wstring::npos) {
      const std::wstring name = line.substr(colon + 2, equals - colon - 2);
      const std::wstring data = line.substr(equals + 3);
      if (RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
        std::abort();
    }
    RegCloseKey(key);
  }
  std::fclose(in);
}

void WriteKey(FILE* out, const std::wstring& path) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (kSoftware + path).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return;
  std::wstring name(16384, L'\0');
  std::wstring data(32768, L'\0');
  DWORD values = 0, subkeys = 0;
  for (DWORD i = 0;; ++i) {
    DWORD length = 16384, type = 0, size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegEnumValueW(key, i, &name[0], &length, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]),
                      &size) != ERROR_SUCCESS)
      break;
    ++values;
    std::wstring text = L"(type " + std::to_wstring(type) + L")";
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      text = data.substr(0, size / sizeof(wchar_t));
      if (!text.empty() && text.back() == L'\0') text.pop_back();
    }
    std::fprintf(out, "%s: %s = %s\n", Utf8(path).c_str(), Utf8(name.substr(0, length)).c_str(),
                 Utf8(text).c_str());
  }
  for (DWORD length = 256; RegEnumKeyExW(key, subkeys, &name[0], &length, nullptr, nullptr, nullptr,
                                         nullptr) == ERROR_SUCCESS;
       length = 256, ++subkeys)
    WriteKey(out, path + L"\\" + name.substr(0, length));
  if (!values && !subkeys) std::fprintf(out, "%s:\n", Utf8(path).c_str());
  RegCloseKey(key);
}

void WriteIdes(const wchar_t* suffix) {
  FILE* out = _wfopen((idesSeen + suffix).c_str(), L"wb");
  if (!out) std::abort();
  for (const wchar_t* ide : kIdeKeys) WriteKey(out, ide);
  std::fclose(out);
}

const bool started = [] {
  wchar_t file[MAX_PATH];
  if (GetEnvironmentVariableW(L"VARDEX_IDES_SET", file, MAX_PATH)) SetIdes(file);
  if (GetEnvironmentVariableW(L"VARDEX_IDES_SEEN", file, MAX_PATH)) {
    idesSeen = file;
    WriteIdes(L".start");
    std::atexit([] { WriteIdes(L".end"); });
  }
  if (const char* k = std::getenv("VARDEX_STOP_AT")) stopAt = std::strtoul(k, nullptr, 10);
  if (const char* entry = std::getenv("VARDEX_FAIL_AT"); entry && *entry) failEntry = entry;
  if (GetEnvironmentVariableW(L"VARDEX_SYSTEM_DIR", systemDir, MAX_PATH))
    Sys().GetSystemDirectory = OfferedSystemDirectory;
  Sys().Process32First = NoProcess;
  seam = new CountedSeam();  // for the whole process
  seam->BeforeEachCall(BeforeCall);
  seam->Restart();
  return true;
}();

}  // namespace
