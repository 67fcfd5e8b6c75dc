// Shared pieces of the Zip edit tests: shell scripts run in a test's folder, archives made by python3,
// zip and the other Zip writers at test time, the peer checks (python's zipfile, unzip -t, 7z t) and a
// loaded archive object with a recording callback.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "WriteTestSupport.h"
#include "ZipTestSupport.h"

namespace edit {

using zipw::Quote;

// Runs a python3 program with arguments; its exit status, output in out.
inline int Py(const std::string& program, const std::string& args, std::string* out = nullptr) {
  return zipw::Sh("python3 -c " + Quote(program) + " " + args, out);
}

inline std::string PyOut(const std::string& program, const std::string& args) {
  std::string out;
  EXPECT_EQ(Py(program, args, &out), 0) << out;
  return out;
}

// Runs a shell script in a folder; false, with the script's output as a test failure, when it fails.
inline bool ShIn(const std::string& dir, const std::string& script) {
  std::string out;
  if (zipw::Sh("cd " + Quote(dir) + " && " + script, &out) == 0) return true;
  ADD_FAILURE() << out;
  return false;
}

// A shell command that writes `to`: the bytes of the archive `from` up to its central directory (the
// directory and end records cut off).
inline std::string CutDirectoryCommand(const std::string& from, const std::string& to) {
  return "python3 -c \"import struct;d=open('" + from + "','rb').read();e=d.rfind(b'PK\\x05\\x06');"
         "open('" + to + "','wb').write(d[:struct.unpack_from('<I',d,e+16)[0]])\"";
}

// The commands that pack `inputs` into w.zip with the Zip writers installed here: zip (unless left out),
// 7z and bsdtar.
inline std::vector<std::string> OtherWriters(const std::string& inputs, bool withZip = true) {
  std::vector<std::string> makers;
  if (withZip) makers.push_back("zip -qr w.zip " + inputs);
  if (zipw::Have("7z")) makers.push_back("7z a -tzip -bd w.zip " + inputs + " >/dev/null");
  if (zipw::Have("bsdtar")) makers.push_back("bsdtar --format zip -cf w.zip " + inputs);
  return makers;
}

// python reads every member with a good CRC, unzip -t and 7z t pass.
inline void ExpectPeersPass(const std::string& zip) {
  std::string out;
  EXPECT_EQ(Py("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n", Quote(zip), &out), 0)
      << out;
  EXPECT_EQ(zipw::Sh("unzip -t " + Quote(zip), &out), 0) << out;
  if (zipw::Have("7z")) {
      EXPECT_EQ(zipw::Sh("7z t " + Quote(zip), &out), 0) << out;
    }
}

// "name=sha1" lines of every member, as python reads them.
inline std::string Contents(const std::string& zip) {
  return PyOut(
      "import sys,zipfile,hashlib\n"
      "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
      "  print(i.filename, hashlib.sha1(zipfile.ZipFile(sys.argv[1]).read(i)).hexdigest())\n",
      Quote(zip));
}

inline std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The bytes before the central directory (local headers and data).
inline std::string MemberArea(const std::string& zip) {
  std::string b = zipw::ReadAll(zip);
  size_t end = b.rfind("PK\x05\x06");
  if (end == std::string::npos || end + 20 > b.size()) return b;
  return b.substr(0, zipw::Le32(b, end + 16));
}

// A small archive: deflated and stored members in folders, written by python.
inline void MakeArchive(const std::string& zip, bool streamed = false) {
  std::string program =
      "import sys,zipfile\n"
      "f=open(sys.argv[1],'wb')\n"
      "class W:\n"
      "  def write(self,b): return f.write(b)\n"
      "  def flush(self): f.flush()\n"
      "z=zipfile.ZipFile(W() if sys.argv[2]=='1' else f,'w')\n"
      "T=(2022,3,4,5,6,8)\n"
      "for n,d,m in [('Docs/',b'',0),('Docs/a.txt',b'alpha '*300,8),('Docs/sub/b.txt',b'beta '*50,0),"
      "('readme.txt',b'read me\\n',8),('other.bin',bytes(range(256))*8,0)]:\n"
      "  i=zipfile.ZipInfo(n,T); i.compress_type=m; i.external_attr=(0o40755<<16)|0x10 if n.endswith('/') else 0o100644<<16\n"
      "  z.writestr(i,d)\n"
      "z.close(); f.close()\n";
  std::string out;
  ASSERT_EQ(Py(program, Quote(zip) + (streamed ? " 1" : " 0"), &out), 0) << out;
}

}  // namespace edit
