// The shared CRC-32 routine and the digest objects from many threads at once: the first calls race to
// create the table instance, later ones share it read-only; each digest object stays with one thread.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "QvLib/QvCrc32.h"
#include "QvLib/QvDigestFactory.h"

using namespace QvLib;

TEST(DigestThreads, EightThreadsShareTheCrcTableAndOwnTheirDigests) {
  std::vector<unsigned char> data(100000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + 3);
  const uint32_t expected = QvCrc32UpdatePortable(0, data.data(), data.size());
  std::vector<uint32_t> got(8);
  std::vector<char> same(8);  // one byte per thread (vector<bool> would share words)
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      got[t] = QvUpdateCrc32(0, data.data(), static_cast<int>(data.size()));
      std::unique_ptr<QvDigestFunction> a(QvDigestFactory::CreateDigest(static_cast<QvDigestType>(1 + t % 4)));
      std::unique_ptr<QvDigestFunction> b(QvDigestFactory::CreateDigest(static_cast<QvDigestType>(1 + t % 4)));
      a->Update(data.data(), data.size());
      b->Update(data.data(), 999);
      b->Update(data.data() + 999, data.size() - 999);
      a->Final();
      b->Final();
      same[t] = a->Compare(*b);
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(got[t], expected) << t;
    EXPECT_TRUE(same[t]) << t;
  }
}
