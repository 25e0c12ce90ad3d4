/*
 * Turns I/O error codes and messages into display text; a code that is not in the table still
 * yields one, so 7 gives "I/O error 7".
 */
#include "toolkit/exceptions.h"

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

}  // namespace

EInOutError::EInOutError(unsigned long code) : Exception(InOutErrorMessage(code)), code_(code) {}

std::string InOutErrorMessage(unsigned long code) {
  for (const IoMessage& m : kIoMessages)
    if (m.code == code) return m.text;
  return "I/O error " + std::to_string(code);
}

std::string ExceptionDisplayText(const std::string& message) {
  // Without the unsigned cast, bytes from 0x80 up could compare as negative, and a message ending
  // in an accented letter would get no period.
  if (message.empty() || static_cast<unsigned char>(message.back()) <= '.') return message;
  return message + ".";
}
