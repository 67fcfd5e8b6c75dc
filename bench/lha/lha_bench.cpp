// LHA benchmark driver over LhArchive:
//   qv_lha_bench add ARCHIVE METHOD FILE   (METHOD 5, 6 or 7; a new archive holding FILE)
//   qv_lha_bench test ARCHIVE
//   qv_lha_bench extract ARCHIVE FOLDER
// Prints the packed size of each member added; exits 1 on any failure.
#include <cstdio>
#include <cstring>
#include <string>

#include "QvArcLib/Lha/LhArchive.h"

using namespace QvArcLib;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_lha_bench add ARCHIVE METHOD FILE | test ARCHIVE | extract ARCHIVE FOLDER\n");
    return 2;
  }
  const std::string cmd = argv[1], archive = argv[2];
  try {
    if (cmd == "add" && argc == 5) {
      const std::string file = argv[4];
      const size_t slash = file.rfind('/');
      LhArchive a(archive);
      a.UpdateArchive("");
      LhList list(a, 0x1F);
      list.Add(&file, slash == std::string::npos ? 0 : static_cast<int>(slash + 1), 0);
      list.Add(nullptr, 0, 0);
      a.AddFiles(list, 0x30000, static_cast<LhCompMethod>(std::atoi(argv[3])));
      a.CloseArchive(false);
      LhArchive r(archive);
      r.OpenArchive();
      LhHeader h;
      while (r.ReadHeader(h)) {
        std::printf("%s %llu -> %llu\n", h.name.c_str(), static_cast<unsigned long long>(h.unpacked_size),
                    static_cast<unsigned long long>(h.packed_size));
        r.SkipMember(h);
      }
      return 0;
    }
    if ((cmd == "test" && argc == 3) || (cmd == "extract" && argc == 4)) {
      LhArchive a(archive);
      a.OpenArchive();
      const std::string folder = cmd == "extract" ? argv[3] : "";
      if (!folder.empty()) a.SetExtractRoot(folder);
      LhHeader h;
      while (a.ReadHeader(h))
        a.ExtractMember(h, folder.empty() ? h.name : folder + "/" + h.name, cmd == "test" ? 0x10000 : 0);
      return 0;
    }
  } catch (LhError e) {
    std::fprintf(stderr, "failed with %d\n", e);
    return 1;
  }
  std::fprintf(stderr, "bad arguments\n");
  return 2;
}
