// The one point-in-time type of the object interface. Member and option times cross the interface as
// this clock's time points; the engine reads and writes them as local wall-clock time, to the
// millisecond.
#pragma once

#include <chrono>

using QvDate = std::chrono::system_clock::time_point;
