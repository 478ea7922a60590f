// Environment variables set for the length of a scope, in the process
// environment that every module of the process reads.
#pragma once

#include <string>

namespace testsupport {

// value nullptr removes the variable.
void SetEnvironmentValue(const char* name, const char* value);

class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    SetEnvironmentValue(name, value.c_str());
  }
  ~ScopedEnvironment() { SetEnvironmentValue(name_.c_str(), nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
};

}  // namespace testsupport
