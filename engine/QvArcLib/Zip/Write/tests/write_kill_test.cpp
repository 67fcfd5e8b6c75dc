// Killing the process at any stage of a change: a child process runs the change and raises SIGKILL on
// itself when the change reaches the stage under test (output created, inside a member's data, before
// the central directory, before the rename, after it). An update replaces every other member and
// copies the rest, so both kinds of item are in flight. Before the rename the old archive must be
// byte-identical and readable; after it the archive is the complete new one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ChangeTestSupport.h"

using namespace QvArcLib;
using zipc::Quote;
using zipc::Sh;

namespace {

enum Op { kDelete, kUpdate };

// Runs the change in a child that kills itself at stage; answers the child's wait status.
int RunChild(const std::string& zip, const std::string& tree, Op op, int stage) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    zipc::Archive a(zip);
    if (!a.Load()) ::_exit(3);
    a.zip.changeStageHook = [stage](int s) {
      if (s == stage) ::raise(SIGKILL);
    };
    bool ok;
    if (op == kDelete) {
      QvArcDeleteOptions o = zipc::DeleteOptions(a.zip, {"m07.bin", "m11.bin"});
      ok = a.zip.DeleteFiles(o, a.err);
    } else {
      QvArcAddOptions o(a.zip.SupportInfo());
      o.AddIncludeFilespec(zipc::Spec(tree + "/*", false, 1));
      o.SetCompressionMethod(kQvCompDeflate);
      ok = a.zip.UpdateFiles(o, a.err);
    }
    ::_exit(ok ? 0 : 4);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

}  // namespace

TEST(WriteKill, TheOldArchiveSurvivesAKillAtEveryStage) {
  const Op ops[] = {kDelete, kUpdate};
  for (Op op : ops) {
    for (int stage = 1; stage <= 5; ++stage) {
      zipw::TempDir dir;
      std::string zip = dir / "a.zip", peer = dir / "peer.zip";
      std::string tree = dir / "tree";
      ASSERT_EQ(Sh("python3 -c " +
                   Quote("import sys,zipfile,random,os\n"
                         "random.seed(1)\n"
                         "os.makedirs(sys.argv[2])\n"
                         "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
                         "  for i in range(16):\n"
                         "    n='m%02d.bin' % i\n"
                         "    data=bytes(random.getrandbits(8) for _ in range(40000+i))\n"
                         "    z.writestr(zipfile.ZipInfo(n,(2001,1,1,0,0,0)), data, zipfile.ZIP_DEFLATED)\n"
                         "    p=os.path.join(sys.argv[2],n)\n"
                         "    open(p,'wb').write(data[::-1])\n"
                         "    if i % 2 == 0: os.utime(p, (946684800, 946684800))\n") +
                   " " + Quote(zip) + " " + Quote(tree)),
                0);
      std::filesystem::copy_file(zip, peer);
      const std::string peerChange = op == kDelete ? "zip -qd " + Quote(peer) + " m07.bin m11.bin"
                                                   : "cd " + Quote(tree) + " && zip -qu " + Quote(peer) + " *";
      ASSERT_EQ(Sh(peerChange), 0);
      const std::string before = zipw::ReadAll(zip);
      int status = RunChild(zip, tree, op, stage);
      ASSERT_TRUE(WIFSIGNALED(status)) << "stage " << stage << " status " << status;
      EXPECT_EQ(WTERMSIG(status), SIGKILL);
      if (stage < 5) {
        EXPECT_TRUE(zipw::ReadAll(zip) == before) << "stage " << stage;
        std::string out;
        EXPECT_EQ(Sh("unzip -tq " + Quote(zip), &out), 0) << out;
      } else {
        EXPECT_EQ(zipc::Compare(peer, zip), "same") << "stage " << stage;
        zipc::ExpectPeersAccept(zip);
      }
    }
  }
}
