// Machine facts on Linux. The maximum clock comes from cpufreq (kHz); without it the processor's brand
// string decides, as for machines whose firmware does not publish a maximum.
#include "TpMachineFacts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "TpText.h"

namespace Tallyport {

namespace {

std::optional<std::string> Machine() {
  utsname u{};
  if (::uname(&u) != 0) return std::nullopt;
  return std::string(u.machine);
}

std::optional<std::wstring> Brand() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string v = line.substr(colon + 1);
      v.erase(0, v.find_first_not_of(" \t"));
      return utf8_2_ws(v);
    }
  }
  return std::nullopt;
}

std::optional<uint64_t> MaxHertz() {
  std::ifstream in("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  uint64_t khz = 0;
  if (in >> khz && khz > 0) return khz * 1000;
  return std::nullopt;
}

}  // namespace

std::wstring GetOperatingSystem() { return L"Linux"; }

std::wstring OsVersionText(const std::string& release) {
  long part[3] = {0, 0, 0};
  std::size_t pos = 0;
  for (int i = 0; i < 3 && pos < release.size(); ++i) {
    std::size_t end = pos;
    while (end < release.size() && release[end] >= '0' && release[end] <= '9') ++end;
    if (end == pos) break;
    part[i] = std::stol(release.substr(pos, std::min<std::size_t>(end - pos, 9)));
    if (end >= release.size() || release[end] != '.') break;
    pos = end + 1;
  }
  return std::to_wstring(part[0]) + L"." + std::to_wstring(part[1]) + L"." + std::to_wstring(part[2]);
}

std::wstring GetOSVersion() {
  utsname u{};
  if (::uname(&u) != 0) return L"Unknown";
  return OsVersionText(u.release);
}

std::wstring GetArchitecture() {
  auto m = Machine();
  return m ? utf8_2_ws(*m) : L"Unknown";
}

std::wstring BitnessForMachine(const std::string& machine) {
  if (machine == "arm64" || machine == "aarch64") return L"ARM64";
  if (machine == "arm" || machine.rfind("armv", 0) == 0) return L"ARM32";
  if (machine == "x86_64") return L"X86_64";
  if (machine == "i386" || machine == "i686") return L"X86_32";
  return L"Unknown";
}

std::wstring GetOSArchitecture() {
  auto m = Machine();
  return m ? BitnessForMachine(*m) : L"Unknown";
}

std::wstring GetCoreNumber() {
  long n = ::sysconf(_SC_NPROCESSORS_CONF);
  return n > 0 ? std::to_wstring(n) : L"Unknown";
}

std::wstring ClockSpeedText(std::optional<uint64_t> maxHertz, const std::optional<std::wstring>& brand) {
  if (maxHertz) return std::to_wstring(*maxHertz / 1000000) + L" MHz";
  if (brand) {
    if (brand->find(L"M1") != std::wstring::npos) return L"3200 MHz";
    if (brand->find(L"M2") != std::wstring::npos) return L"3700 MHz";
    if (brand->find(L"M3") != std::wstring::npos) return L"4050 MHz";
  }
  return L"0 MHz";
}

std::wstring GetMaxClockSpeed() { return ClockSpeedText(MaxHertz(), Brand()); }

std::wstring GetManufacturerName() {
  auto b = Brand();
  return b ? *b : L"Unknown";
}

std::wstring MemorySizeText(uint64_t bytes) {
  const uint64_t gib = uint64_t(1) << 30;
  return std::to_wstring((bytes + gib / 2) / gib) + L" GB";
}

std::wstring GetMemorySize() {
  long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return L"Unknown";
  return MemorySizeText(static_cast<uint64_t>(pages) * static_cast<uint64_t>(size));
}

}  // namespace Tallyport
