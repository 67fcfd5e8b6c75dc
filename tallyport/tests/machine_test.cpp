// The rules that turn system values into the record's machine facts.
#include <gtest/gtest.h>

#include "TpMachineFacts.h"

using namespace Tallyport;

// arm64 and aarch64 are two names for one result; a machine name with no rule gives Unknown.
TEST(TpMachineFacts, Bitness) {
  EXPECT_EQ(BitnessForMachine("x86_64"), L"X86_64");
  EXPECT_EQ(BitnessForMachine("i386"), L"X86_32");
  EXPECT_EQ(BitnessForMachine("arm64"), L"ARM64");
  EXPECT_EQ(BitnessForMachine("aarch64"), L"ARM64");
  EXPECT_EQ(BitnessForMachine("arm"), L"ARM32");
  EXPECT_EQ(BitnessForMachine("riscv64"), L"Unknown");
}

TEST(TpMachineFacts, ClockSpeed) {
  // The division drops the remainder: 3,400,999,999 Hz gives 3400 MHz, not 3401.
  EXPECT_EQ(ClockSpeedText(uint64_t(3'400'999'999), std::nullopt), L"3400 MHz");
  // Without a measured frequency the speed comes from the chip's name, found anywhere in the text.
  // A text naming both M1 and M2 gives 3200, not M2's 3700, so M1 is matched first. An unknown or
  // absent name gives 0 MHz.
  EXPECT_EQ(ClockSpeedText(std::nullopt, std::wstring(L"Chip M2 Pro")), L"3700 MHz");
  EXPECT_EQ(ClockSpeedText(std::nullopt, std::wstring(L"M1 and M2")), L"3200 MHz");
  EXPECT_EQ(ClockSpeedText(std::nullopt, std::wstring(L"M3")), L"4050 MHz");
  EXPECT_EQ(ClockSpeedText(std::nullopt, std::wstring(L"Some CPU")), L"0 MHz");
  EXPECT_EQ(ClockSpeedText(std::nullopt, std::nullopt), L"0 MHz");
}

TEST(TpMachineFacts, MemoryRoundsHalvesUp) {
  const uint64_t gib = uint64_t(1) << 30;
  EXPECT_EQ(MemorySizeText(16 * gib), L"16 GB");
  // Exactly 1.5 GiB rounds up to 2 GB; one byte less rounds down to 1 GB.
  EXPECT_EQ(MemorySizeText(gib + gib / 2), L"2 GB");
  EXPECT_EQ(MemorySizeText(gib + gib / 2 - 1), L"1 GB");
}

TEST(TpMachineFacts, OsVersionAndLiveFacts) {
  EXPECT_EQ(OsVersionText("6.1.0-18-amd64"), L"6.1.0");
  // A missing third number becomes 0, a suffix after the dash is dropped, and text without a
  // version gives 0.0.0.
  EXPECT_EQ(OsVersionText("5.15"), L"5.15.0");
  EXPECT_EQ(OsVersionText("garbage"), L"0.0.0");
  // The remaining facts are read from the machine running the test, so they are checked only
  // loosely.
  EXPECT_EQ(GetOperatingSystem(), L"Linux");
  EXPECT_NE(GetCoreNumber(), L"Unknown");
  EXPECT_NE(GetMemorySize().find(L" GB"), std::wstring::npos);
}
