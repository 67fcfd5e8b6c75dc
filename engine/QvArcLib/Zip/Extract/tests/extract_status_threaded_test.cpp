// Status lines reach the archive from every extraction and test worker at once: the Zip archive's
// forwarder keeps the last line and calls the callback under its callback mutex, so the callback is
// entered by one thread at a time and the kept line is never torn.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvLib/QvMsg.h"

namespace {

// Deliberately unsynchronised: the archive's mutex is what keeps it consistent.
class CountingCallback : public QvArcLib::QvArcCallback {
 public:
  void SetStatusText(QvArcLib::QvStatusWindowOption option, const QvLib::QvMsg& m) override {
    ++calls;
    if (option == QvArcLib::kQvStatusLine) lastLine = m.id;
    inside += 1;
    if (inside != 1) overlapped = true;
    inside -= 1;
  }
  long calls = 0;
  int lastLine = 0;
  int inside = 0;
  bool overlapped = false;
};

TEST(ExtractStatus, StatusLinesFromManyThreadsAreSerialised) {
  QvArcLib::QvZipFile zip{QvLib::FidString("unused.zip")};
  CountingCallback cb;
  zip.SetCallbacks(&cb);
  constexpr int kThreads = 8, kEach = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&zip, t] {
      for (int i = 0; i < kEach; ++i) {
        QvLib::QvMsg line(474, QvLib::kLibraryArchive, std::to_wstring(t * kEach + i).c_str());
        zip.SetStatusText(i % 2 ? QvArcLib::kQvStatusLine : QvArcLib::kQvStatusLog, line);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(cb.calls, static_cast<long>(kThreads) * kEach);
  EXPECT_EQ(cb.lastLine, 474);
  EXPECT_FALSE(cb.overlapped);
}

}  // namespace
