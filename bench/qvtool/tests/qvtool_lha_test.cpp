// qvtool list on LHA archives jlha writes: the names, sizes, method names and CRC-16 values lhasa
// lists; extraction gives the files back and the test passes.
#include <cstring>
#include <sstream>

#include "QvToolTestSupport.h"

namespace {

using namespace qvt;

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class Lha : public ToolTest {};

TEST_F(Lha, ListMatchesLhasa) {
  for (const char* t : {"jlha", "lhasa"})
    if (!Have(t)) GTEST_SKIP() << t << " missing";
  Spit(dir_ / "notes.txt", TextBytes(200000, 4));
  Spit(dir_ / "noise.bin", RandomBytes(30000, 5));
  ASSERT_EQ(Run("jlha ao52 a.lzh notes.txt noise.bin").status, 0);
  Result l = Tool("list " + Quote((dir_ / "a.lzh").string()));
  ASSERT_EQ(l.status, 0) << l.err;
  Result peer = Run("lhasa -v a.lzh");
  ASSERT_EQ(peer.status, 0);
  for (const char* name : {"notes.txt", "noise.bin"}) {
    SCOPED_TRACE(name);
    std::string ours, theirs;
    for (std::istringstream in(l.out); std::getline(in, ours);)
      if (ours.rfind(std::string(name) + "\t", 0) == 0) break;
    for (std::istringstream in(peer.out); std::getline(in, theirs);)
      if (theirs.size() >= std::strlen(name) &&
          theirs.compare(theirs.size() - std::strlen(name), std::string::npos, name) == 0)
        break;
    std::istringstream o(ours), t(theirs);
    std::string oname, osize, opacked, omethod, ocrc;
    std::getline(o, oname, '\t');
    std::getline(o, osize, '\t');
    std::getline(o, opacked, '\t');
    std::getline(o, omethod, '\t');
    std::getline(o, ocrc, '\t');
    std::vector<std::string> w;
    for (std::string x; t >> x;) w.push_back(x);
    size_t m = 0;
    while (m < w.size() && !(w[m].size() == 5 && w[m][0] == '-' && w[m][1] == 'l')) ++m;
    ASSERT_LT(m + 1, w.size()) << theirs;
    EXPECT_EQ(opacked, w[m - 3]);
    EXPECT_EQ(osize, w[m - 2]);
    EXPECT_EQ(omethod, w[m].substr(1, 3));
    EXPECT_EQ(std::stoul(ocrc, nullptr, 16), std::stoul(w[m + 1], nullptr, 16));
  }
  Result x = Tool("extract " + Quote((dir_ / "a.lzh").string()) + " " + Quote((dir_ / "out").string()));
  ASSERT_EQ(x.status, 0) << x.err;
  for (const char* name : {"notes.txt", "noise.bin"}) EXPECT_EQ(Slurp(dir_ / "out" / name), Slurp(dir_ / name)) << name;
  Result t = Tool("test " + Quote((dir_ / "a.lzh").string()));
  EXPECT_EQ(t.status, 0) << t.err;
}

}  // namespace
