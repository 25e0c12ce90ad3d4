// Failures are exceptions that carry a message text.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A failed file-system operation, with the system's error code.
class EInOutError : public Exception {
 public:
  explicit EInOutError(unsigned long code);
  unsigned long ErrorCode() const { return code_; }

 private:
  unsigned long code_;
};

// A failure whose message names something that the code page cannot spell:
// the default exception display shows the message as it is. what() holds it
// with "?" for what the code page lacks.
class EWideMessage : public Exception {
 public:
  explicit EWideMessage(const std::wstring& message);
  const std::wstring& WideMessage() const { return wide_; }

 private:
  std::wstring wide_;
};

// The message that an I/O error with the given system code carries.
std::string InOutErrorMessage(unsigned long code);

// The text that the default exception display shows for a message: a final
// period is added unless the message is empty or already ends in a character
// whose code is "." or below.
std::string ExceptionDisplayText(const std::string& message);
