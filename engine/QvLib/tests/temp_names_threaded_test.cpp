// Temporary names reserved from many threads at once in one shared folder: every name handed out is
// distinct and its file exists, because each name is reserved by creating the file.
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "QvFsTestTree.h"
#include "QvLib/FidString.h"
#include "QvLib/QvPlatform.h"
#include "QvLib/QvUTF.h"
#include "QvLib/QvWin32Api.h"

using namespace QvLib;

TEST(QvTempNamesThreaded, ConcurrentReservationsNeverCollide) {
  qvtest::TempTree t;
  const std::wstring folder = QvToWstring(t.root());
  constexpr int kThreads = 8, kEach = 40;
  std::mutex m;
  std::set<std::string> names;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int k = 0; k < kEach; ++k) {
        wchar_t buf[1100];
        // Half start from the same fixed number, half from the clock.
        unsigned n = GetTempFileNameW(folder.c_str(), L"tmp", (i % 2) ? 100 : 0, buf);
        FidString templ(QvToWstring(t.root() + "/mkXXXXXX"));
        int rc = QvMkTemp(templ);
        std::lock_guard<std::mutex> lock(m);
        ASSERT_NE(n, 0u);
        ASSERT_EQ(rc, 0);
        EXPECT_TRUE(names.insert(QvToUtf8(buf)).second);
        EXPECT_TRUE(names.insert(QvToUtf8(std::wstring(templ.Ucode(), templ.Length()))).second);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(names.size(), static_cast<size_t>(2 * kThreads * kEach));
  for (const std::string& n : names) EXPECT_TRUE(qvtest::Exists(n)) << n;
}
