// Machine facts of the analytics record, read from uname, sysconf, /proc and /sys. A fact that cannot be
// read is "Unknown" ("0 MHz" for the clock).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Tallyport {

std::wstring GetOperatingSystem();  // "Linux"
std::wstring GetOSVersion();        // kernel release as "major.minor.patch"
std::wstring GetArchitecture();     // uname machine
std::wstring GetOSArchitecture();   // "X86_64", "X86_32", "ARM64", "ARM32" or "Unknown"
std::wstring GetCoreNumber();
std::wstring GetMaxClockSpeed();
std::wstring GetManufacturerName();  // processor model name
std::wstring GetMemorySize();        // "N GB"

// The pure rules behind the facts, for tests.
std::wstring BitnessForMachine(const std::string& machine);
std::wstring ClockSpeedText(std::optional<uint64_t> maxHertz, const std::optional<std::wstring>& brand);
std::wstring MemorySizeText(uint64_t bytes);
std::wstring OsVersionText(const std::string& release);

}  // namespace Tallyport
