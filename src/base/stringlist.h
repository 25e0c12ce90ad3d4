// An ordered, unsorted list of strings that accepts duplicates.
#pragma once

#include <string>
#include <vector>

class TStringList {
 public:
  void Add(const std::string& s) { items_.push_back(s); }
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int i) const { return items_[static_cast<size_t>(i)]; }

 private:
  std::vector<std::string> items_;
};
