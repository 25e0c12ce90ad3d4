/*
 * Turns error codes and wide messages into the text that exceptions carry, and gives that text its
 * final form for display.
 */
#include "base/exceptions.h"

#include <windows.h>

namespace {

struct IoMessage {
  unsigned long code;
  const char* text;
};

const IoMessage kIoMessages[] = {
    {2, "File not found"},         {3, "Invalid filename"},
    {4, "Too many open files"},    {5, "File access denied"},
    {100, "Read beyond end of file"}, {101, "Disk full"},
    {106, "Invalid numeric input"},
};

std::string WithoutLookAlikes(const std::wstring& text) {
  // WideCharToMultiByte refuses WC_NO_BEST_FIT_CHARS for UTF-8, so the flag is dropped where that
  // is the ANSI code page.
  const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int size =
      WideCharToMultiByte(CP_ACP, flags, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(size > 0 ? static_cast<size_t>(size) : 1, '\0');
  if (size > 0)
    WideCharToMultiByte(CP_ACP, flags, text.c_str(), -1, &ansi[0], size, nullptr, nullptr);
  // The size counts the terminating null, which is cut off here; a failed conversion leaves an
  // empty string.
  ansi.resize(size > 0 ? static_cast<size_t>(size) - 1 : 0);
  return ansi;
}

}  // namespace

EWideMessage::EWideMessage(const std::wstring& message)
    : Exception(WithoutLookAlikes(message)), wide_(message) {}

EInOutError::EInOutError(unsigned long code) : Exception(InOutErrorMessage(code)), code_(code) {}

std::string InOutErrorMessage(unsigned long code) {
  for (const IoMessage& m : kIoMessages)
    if (m.code == code) return m.text;
  return "I/O error " + std::to_string(code);
}

std::string ExceptionDisplayText(const std::string& message) {
  // "Disk full" gains a period, while "Done!" stays because "!" is 0x21, below "." at 0x2E.
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would pass as
  // below ".".
  if (message.empty() || static_cast<unsigned char>(message.back()) <= '.') return message;
  return message + ".";
}
