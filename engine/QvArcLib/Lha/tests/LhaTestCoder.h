// A coder object for the tests: records warnings and errors, throws fatal errors as the library does.
#pragma once

#include <string>
#include <vector>

#include "QvArcLib/Lha/CLha.h"

namespace lhatest {

class TestLha : public QvArcLib::CLha {
 public:
  std::vector<int> warnings, errors;
  bool start_indicator(const std::string&, uint64_t, const char*, int) override { return true; }
  bool finish_indicator(const std::string&, const char*) override { return true; }
  bool finish_indicator2(const std::string&, const char*, int) override { return true; }
  bool put_indicator(uint64_t) override { return true; }
  void warning(int n, const std::string& = {}, const std::string& = {}) override { warnings.push_back(n); }
  void error(int n, const std::string& = {}, const std::string& = {}) override { errors.push_back(n); }
  [[noreturn]] void fatal_error(int n, const std::string& = {}, const std::string& = {}) override { throw n; }
};

}  // namespace lhatest
