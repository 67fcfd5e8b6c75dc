// Changes that keep many members in flight at once: hundreds of small members and a few large ones
// (several pipe buffers each) copied through the thread sequence while others are left out; the new
// archive must hold exactly the kept members, in their old order, with their data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChangeTestSupport.h"

using namespace QvArcLib;
using zipc::Quote;
using zipc::Sh;

TEST(WriteChangeThreaded, ManyMembersKeepTheirOrderAndData) {
  zipw::TempDir dir;
  std::string zip = dir / "a.zip", want = dir / "want.zip";
  const char* make =
      "import sys,zipfile,random\n"
      "random.seed(2)\n"
      "drop=sys.argv[2]=='drop'\n"
      "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
      "  for i in range(600):\n"
      "    big = i % 150 == 7\n"
      "    data = random.randbytes(9000000 if big else random.randrange(0, 3000))\n"
      "    if drop and i % 3 == 1: continue\n"
      "    z.writestr('d%d/f%04d' % (i % 7, i), data, zipfile.ZIP_DEFLATED if i % 2 else zipfile.ZIP_STORED)\n";
  ASSERT_EQ(Sh("python3 -c " + Quote(make) + " " + Quote(zip) + " keep"), 0);
  ASSERT_EQ(Sh("python3 -c " + Quote(make) + " " + Quote(want) + " drop"), 0);
  zipc::Archive a(zip);
  ASSERT_TRUE(a.Load());
  std::vector<std::string> gone;
  for (int i = 1; i < 600; i += 3) {
    char name[32];
    std::snprintf(name, sizeof name, "d%d/f%04d", i % 7, i);
    gone.push_back(name);
  }
  QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, gone);
  ASSERT_TRUE(a.zip.DeleteFiles(o, a.err)) << a.err.id;
  EXPECT_EQ(zipc::Compare(want, zip), "same");
  EXPECT_EQ(zipc::Names(want), zipc::Names(zip));
  zipc::ExpectPeersAccept(zip);
}

TEST(WriteChangeThreaded, UpdateInterleavesCopiedAndReplacedMembers) {
  zipw::TempDir dir;
  std::string zip = dir / "a.zip", peer = dir / "peer.zip", tree = dir / "tree";
  // 300 members; on disk every third file is newer (and different), the rest are older.
  ASSERT_EQ(Sh("python3 -c " +
               Quote("import sys,zipfile,random,os\n"
                     "random.seed(4)\n"
                     "os.makedirs(sys.argv[2])\n"
                     "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED) as z:\n"
                     "  for i in range(300):\n"
                     "    n='f%03d.dat' % i\n"
                     "    data=random.randbytes(random.randrange(0, 2000000 if i % 50 == 3 else 20000))\n"
                     "    z.writestr(zipfile.ZipInfo(n,(2010,1,1,0,0,0)), data)\n"
                     "    p=os.path.join(sys.argv[2],n)\n"
                     "    open(p,'wb').write(data[::-1] + b'new' if i % 3 == 0 else data)\n"
                     "    t = 1600000000 if i % 3 == 0 else 946684800\n"
                     "    os.utime(p, (t, t))\n") +
               " " + Quote(zip) + " " + Quote(tree)),
            0);
  std::filesystem::copy_file(zip, peer);
  std::string out;
  ASSERT_EQ(Sh("cd " + Quote(tree) + " && zip -qu " + Quote(peer) + " *", &out), 0) << out;
  zipc::Archive a(zip);
  ASSERT_TRUE(a.Load());
  QvArcAddOptions o(a.zip.SupportInfo());
  o.AddIncludeFilespec(zipc::Spec(tree + "/*", false, 1));
  o.SetCompressionMethod(kQvCompDeflate);
  ASSERT_TRUE(a.zip.UpdateFiles(o, a.err)) << a.err.id;
  EXPECT_EQ(zipc::Compare(peer, zip), "same");
  EXPECT_EQ(zipc::Names(peer), zipc::Names(zip));
  zipc::ExpectPeersAccept(zip);
}

TEST(WriteChangeThreaded, OneItemOfEachKindIsEnough) {
  // The engine setting "MaxPipes" brings both pools down to a single item: the feeding thread waits
  // for it to come back member after member, and the change still ends with every member in place.
  zipw::TempDir dir;
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  std::filesystem::create_directories(dir / "config/quova");
  zipw::WriteAll(dir / "config/quova/engine-preferences.conf", "MaxPipes=1\n");
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  std::string zip = dir / "a.zip", peer = dir / "peer.zip", tree = dir / "tree";
  ASSERT_EQ(Sh("python3 -c " +
               Quote("import sys,zipfile,random,os\n"
                     "random.seed(6)\n"
                     "os.makedirs(sys.argv[2])\n"
                     "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED) as z:\n"
                     "  for i in range(60):\n"
                     "    n='f%02d' % i\n"
                     "    data=random.randbytes(random.randrange(0, 9000000 if i == 30 else 5000))\n"
                     "    z.writestr(zipfile.ZipInfo(n,(2010,1,1,0,0,0)), data)\n"
                     "    p=os.path.join(sys.argv[2],n)\n"
                     "    open(p,'wb').write(data + b'x' if i % 4 == 0 else data)\n"
                     "    t = 1600000000 if i % 4 == 0 else 946684800\n"
                     "    os.utime(p, (t, t))\n") +
               " " + Quote(zip) + " " + Quote(tree)),
            0);
  std::filesystem::copy_file(zip, peer);
  ASSERT_EQ(Sh("cd " + Quote(tree) + " && zip -qu " + Quote(peer) + " *"), 0);
  zipc::Archive a(zip);
  ASSERT_TRUE(a.Load());
  QvArcAddOptions o(a.zip.SupportInfo());
  o.AddIncludeFilespec(zipc::Spec(tree + "/*", false, 1));
  o.SetCompressionMethod(kQvCompDeflate);
  const bool ok = a.zip.UpdateFiles(o, a.err);
  if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(ok) << a.err.id;
  EXPECT_EQ(zipc::Compare(peer, zip), "same");
  EXPECT_EQ(zipc::Names(peer), zipc::Names(zip));
}
