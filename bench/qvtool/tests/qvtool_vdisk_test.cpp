// qvtool list and extract on disk images: an NTFS volume made by mkntfs and ntfscp inside an MBR
// disk, converted by qemu-img to VHD and VMDK; the files come out as ntfscat reads them, the listing
// names them, and the commands the class does not offer exit with "not supported". A plain folder
// opened with --type vdisk extracts as it is, its links skipped.
#include <unistd.h>

#include "QvToolTestSupport.h"

namespace {

using namespace qvt;

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

class VDisk : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    for (const char* t : {"mkntfs", "ntfscp", "ntfscat", "qemu-img", "python3"})
      if (!Have(t)) GTEST_SKIP() << t << " missing";
    Spit(dir_ / "notes.txt", TextBytes(300000, 9));
    Spit(dir_ / "noise.bin", RandomBytes(70001, 3));
    const std::string d = Quote(dir_.string());
    const std::string make =
        "cd " + d + " && truncate -s 8M part.img && mkntfs -F -Q -p 2048 part.img && "
        "ntfscp -f part.img notes.txt notes.txt && ntfscp -f part.img noise.bin noise.bin && "
        "python3 -c \"import struct;p=open('part.img','rb').read();s=bytearray(512);"
        "s[446:462]=struct.pack('<B3sB3sII',0x80,bytes(3),7,bytes(3),2048,len(p)//512);s[510:512]=b'\\x55\\xaa';"
        "open('disk.raw','wb').write(bytes(s)+bytes(1048064)+p)\" && "
        "qemu-img convert -f raw -O vpc -o subformat=dynamic,force_size=on disk.raw disk.vhd && "
        "qemu-img convert -f raw -O vmdk -o subformat=streamOptimized disk.raw disk.vmdk";
    ASSERT_EQ(Run(make).status, 0);
  }
};

TEST_F(VDisk, ListAndExtractImages) {
  for (const char* image : {"disk.vhd", "disk.vmdk"}) {
    SCOPED_TRACE(image);
    Result l = Tool("list " + Quote((dir_ / image).string()));
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_NE(l.out.find("notes.txt"), std::string::npos) << l.out;
    EXPECT_NE(l.out.find("noise.bin"), std::string::npos) << l.out;
    const fs::path out = dir_ / (std::string("out-") + image);
    fs::create_directories(out);
    Result x = Tool("extract " + Quote((dir_ / image).string()) + " " + Quote(out.string()));
    ASSERT_EQ(x.status, 0) << x.err;
    for (const char* f : {"notes.txt", "noise.bin"})
      EXPECT_EQ(Run("ntfscat " + Quote((dir_ / "part.img").string()) + " " + f + " | cmp -s - " +
                    Quote((out / f).string()))
                    .status,
                0)
          << f;
    for (const char* cmd : {"test", "delete"}) {
      Result r = Tool(std::string(cmd) + " " + Quote((dir_ / image).string()) + (std::string(cmd) == "delete" ? " notes.txt" : ""));
      EXPECT_EQ(r.status, 2) << cmd << ": " << r.err;
    }
    Result a = Tool("add " + Quote((dir_ / image).string()) + " " + Quote((dir_ / "notes.txt").string()));
    EXPECT_EQ(a.status, 2) << a.err;
  }
}

TEST_F(VDisk, PlainFolderWithTypeVdisk) {
  const fs::path src = dir_ / "tree";
  fs::create_directories(src / "sub" / "deeper");
  Spit(src / "a.txt", "alpha");
  Spit(src / "sub" / "deeper" / "b.bin", RandomBytes(100000, 5));
  ASSERT_EQ(symlink("/etc/passwd", (src / "sub" / "link").c_str()), 0);
  const fs::path out = dir_ / "copy";
  fs::create_directories(out);
  Result x = Tool("extract --type vdisk " + Quote(src.string()) + " " + Quote(out.string()));
  EXPECT_NE(x.status, 0);  // the skipped link leaves a warning
  fs::remove(src / "sub" / "link");
  EXPECT_EQ(Run("diff -r " + Quote(src.string()) + " " + Quote(out.string())).status, 0);
  Result l = Tool("list --type vdisk " + Quote(src.string()));
  EXPECT_EQ(l.status, 0);
  EXPECT_NE(l.out.find("sub/deeper/b.bin"), std::string::npos) << l.out;
}

}  // namespace
