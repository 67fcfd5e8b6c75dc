// Where the framework's log lines go: standard error by default, or a sink the application (or a test)
// installs. Lines never hold a token or password.
#pragma once

#include <functional>
#include <string>

namespace Stratoline {

void SetLogSink(std::function<void(const std::string&)> sink);
void Log(const std::string& line);

}  // namespace Stratoline
