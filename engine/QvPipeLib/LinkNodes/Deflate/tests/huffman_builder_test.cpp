// Huffman lengths: whatever the frequencies (few or many symbols, ties, frequencies that need several
// sort passes, skewed ones that exceed the length limit), the code is complete, within the limit,
// gives no length to unused symbols, and costs what an optimal code costs when the limit allows one;
// the canonical codes are prefix-free.
#include <gtest/gtest.h>

#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "QvPipeLib/LinkNodes/Deflate/QvHuffmanBuilder.h"

using namespace QvPipeLib;

namespace {

// Cost (sum of frequency x length) and longest length of an optimal unlimited code, by the textbook
// merging of the two rarest subtrees.
std::pair<uint64_t, unsigned> OptimalCode(const std::vector<uint32_t>& freq) {
  struct Node {
    uint64_t weight;
    unsigned depth;
  };
  auto later = [](const Node& a, const Node& b) { return a.weight > b.weight; };
  std::priority_queue<Node, std::vector<Node>, decltype(later)> q(later);
  for (uint32_t f : freq)
    if (f) q.push({f, 0});
  if (q.size() < 2) return {q.empty() ? 0 : q.top().weight, 1};
  uint64_t cost = 0;
  unsigned deepest = 0;
  while (q.size() > 1) {
    Node a = q.top();
    q.pop();
    Node b = q.top();
    q.pop();
    cost += a.weight + b.weight;
    const unsigned d = std::max(a.depth, b.depth) + 1;
    deepest = std::max(deepest, d);
    q.push({a.weight + b.weight, d});
  }
  return {cost, deepest};
}

struct Case {
  std::string name;
  std::vector<uint32_t> freq;
  unsigned maxLen;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  std::mt19937 rng(7);
  cases.push_back({"one symbol", {0, 0, 5, 0}, 15});
  cases.push_back({"two symbols", {0, 9, 0, 1}, 7});
  cases.push_back({"all equal, 286", std::vector<uint32_t>(286, 3), 15});
  cases.push_back({"all equal, 19", std::vector<uint32_t>(19, 1), 7});
  {
    // Fibonacci frequencies make the deepest possible tree: far beyond every limit.
    std::vector<uint32_t> f(30);
    f[0] = f[1] = 1;
    for (size_t i = 2; i < f.size(); ++i) f[i] = f[i - 1] + f[i - 2];
    cases.push_back({"fibonacci, limit 15", f, 15});
    cases.push_back({"fibonacci, limit 9", f, 9});
    std::vector<uint32_t> g(19, 0);
    for (size_t i = 0; i < 19; ++i) g[i] = f[i];
    cases.push_back({"fibonacci, 19 symbols, limit 7", g, 7});
  }
  for (unsigned bits : {7u, 15u, 20u, 31u}) {
    // Random frequencies below 2^bits, many ties at 7 bits; one, two and four radix passes.
    std::vector<uint32_t> f(320);
    for (auto& x : f) x = rng() % 4 ? rng() & ((1u << bits) - 1) : 0;
    cases.push_back({"random below 2^" + std::to_string(bits), f, 15});
    std::vector<uint32_t> few(30, 0);
    for (size_t i = 0; i < few.size(); i += 3) few[i] = (rng() & ((1u << bits) - 1)) | 1;
    cases.push_back({"ten random below 2^" + std::to_string(bits), few, 15});
  }
  {
    // A block's literal/length frequencies: heavy literals, a long tail of rare lengths.
    std::vector<uint32_t> f(288, 0);
    for (unsigned i = 0; i < 256; ++i) f[i] = (i >= 'a' && i <= 'z') ? 500 + rng() % 3000 : rng() % 3;
    f[256] = 1;
    for (unsigned i = 257; i < 286; ++i) f[i] = 2000 >> ((i - 257) / 2);
    cases.push_back({"literal/length-like, limit 10", f, 10});
    cases.push_back({"literal/length-like, limit 12", f, 12});
  }
  return cases;
}

}  // namespace

TEST(HuffmanBuilder, LengthsMakeACompleteOptimalCodeWithinTheLimit) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const unsigned n = static_cast<unsigned>(c.freq.size());
    std::vector<uint8_t> len(n, 0xEE);
    QvHuffmanLengths(c.freq.data(), n, c.maxLen, len.data());
    unsigned used = 0;
    uint64_t kraft = 0, cost = 0;  // Kraft sum in units of 2^-maxLen
    for (unsigned i = 0; i < n; ++i) {
      if (!c.freq[i]) {
        EXPECT_EQ(len[i], 0) << "symbol " << i;
        continue;
      }
      ++used;
      ASSERT_GE(len[i], 1) << "symbol " << i;
      ASSERT_LE(len[i], c.maxLen) << "symbol " << i;
      kraft += uint64_t{1} << (c.maxLen - len[i]);
      cost += uint64_t{c.freq[i]} * len[i];
    }
    if (used >= 2) {
      EXPECT_EQ(kraft, uint64_t{1} << c.maxLen) << "not complete";
    }
    const auto [best, deepest] = OptimalCode(c.freq);
    if (used >= 2 && deepest <= c.maxLen) {
      EXPECT_EQ(cost, best);
    }
    if (used >= 2) {
      EXPECT_GE(cost, best);
    }
  }
}

TEST(HuffmanBuilder, CanonicalCodesArePrefixFree) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const unsigned n = static_cast<unsigned>(c.freq.size());
    std::vector<uint8_t> len(n);
    std::vector<uint16_t> code(n);
    QvHuffmanLengths(c.freq.data(), n, c.maxLen, len.data());
    QvHuffmanCodes(len.data(), n, code.data());
    // Codes are handed out bit-reversed: no code may be the low bits of another, longer one.
    for (unsigned i = 0; i < n; ++i) {
      if (!len[i]) continue;
      for (unsigned j = 0; j < n; ++j) {
        if (i == j || !len[j] || len[j] < len[i]) continue;
        EXPECT_FALSE((code[j] & ((1u << len[i]) - 1)) == code[i]) << i << " is a prefix of " << j;
      }
    }
  }
}
