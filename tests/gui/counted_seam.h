// Every file-system, registry and process entry of the system seam counted
// and logged, and the k-th call made to fail: alone, with every call after
// it (a volume that went away), or with the next call of the same entry (an
// answer to a failure that fails in turn). Each entry fails as the real call can fail: with its
// own value for failure and an error that the system gives for it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "files/sysapi.h"

struct SeamCall {
  const char* entry;
  std::vector<std::string> args;  // texts and numbers; "" for buffers and structures
  std::string result;
  bool failed;  // made to fail here
};

class CountedSeam {
 public:
  enum class Failing { Once, FromThenOn, AndNextOfSameEntry };

  // Wraps the entries as they stand, so that a test's own fakes stay below.
  CountedSeam();
  ~CountedSeam();
  CountedSeam(const CountedSeam&) = delete;
  CountedSeam& operator=(const CountedSeam&) = delete;

  // Starts counting from 0 again, with a fresh log; call `k` (from 1) fails,
  // none for 0.
  void Restart(size_t k = 0, Failing failing = Failing::Once);
  // Call `k` (counted since the last Restart, from 1) fails from now on,
  // without starting the count again.
  void FailAt(size_t k, Failing failing = Failing::Once);
  // Counts and logs nothing until the next Restart.
  void Stop();
  size_t Count() const;
  const std::vector<SeamCall>& Log() const;
  // Runs before each counted call, with the entry's name, when Count()
  // already counts it.
  void BeforeEachCall(void (*beforeCall)(const char* entry));
  // The entries that were made to fail since Restart.
  std::vector<std::string> FailedEntries() const;

 private:
  ScopedSystemApi saved_;
};

// One line per call: entry(args) = result, for a failure's message.
std::string Describe(const SeamCall& call);
