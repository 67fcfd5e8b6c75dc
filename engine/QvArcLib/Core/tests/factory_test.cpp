// The factory's extension table and the content classifier, on files made by gzip, bzip2, xz and compress.
#include <gtest/gtest.h>

#include "ArcTestSupport.h"
#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/Core/QvArchiveFactory.h"

using namespace QvArcLib;
using arctest::TempDir;

namespace {
QvLib::FidString F(const std::string& s) { return QvLib::FidString(s.c_str()); }
// Has the shape the format registry expects of a creator. It returns a new object that the
// receiver has to delete.
QvArchive* MakeFake(const QvLib::FidString& name) { return new arctest::FakeArchive(name); }
}  // namespace

// The steps build on one another: the counts 36 and 5 hold only before the removals and additions
// further down, so the order of the lines matters.
TEST(ArchiveFactory, ExtensionTable) {
  QvArchiveFactory f;
  EXPECT_EQ(f.GetNumberOfExtensions(), 36);
  // With false as second argument the name alone decides. None of these files exist, and upper and
  // lower case match alike.
  EXPECT_EQ(f.DetermineArchiveType(L"/x/a.ZIP", false), kQvArcTypeZip);
  EXPECT_EQ(f.DetermineArchiveType(L"/x/a.zip", false), kQvArcTypeZip);
  EXPECT_EQ(f.DetermineArchiveType(L"/x/a.tgz", false), kQvArcTypeGzip);
  EXPECT_EQ(f.DetermineArchiveType(L"/x/a.vmdk", false), kQvArcTypeVDisk);
  EXPECT_EQ(f.DetermineArchiveType(L"/x/a.txt", false), kQvArcTypeNone);
  EXPECT_TRUE(f.GetDefaultExtension(kQvArcTypeZip) == L"ZIP");
  // A type can be found by extension, as .vmdk is above, and still have no default extension. The
  // answer is then empty.
  EXPECT_TRUE(f.GetDefaultExtension(kQvArcTypeVDisk).IsEmpty());
  EXPECT_TRUE(f.GetDefaultExtension(kQvArcTypeLz).IsEmpty());
  EXPECT_EQ(f.GetNumberOfExtensions(kQvArcTypeLz), 0);
  EXPECT_EQ(f.GetNumberOfExtensions(kQvArcTypeZip), 5);
  EXPECT_TRUE(f.GetExtension(kQvArcTypeZip, 0) == L"WMZ");
  // Five extensions have the indexes 0 to 4, so index 5 is the first one past the end and gives an
  // empty string.
  EXPECT_TRUE(f.GetExtension(kQvArcTypeZip, 5).IsEmpty());
  EXPECT_TRUE(f.GetExtension(0) == L"7Z");
  // ZIP itself cannot be removed, but zipx can, which takes the count from 5 to 4. Removing it a
  // second time answers false.
  EXPECT_FALSE(f.RemoveFileExtension(L"ZIP"));
  EXPECT_TRUE(f.RemoveFileExtension(L"zipx"));
  EXPECT_EQ(f.GetNumberOfExtensions(kQvArcTypeZip), 4);
  EXPECT_FALSE(f.RemoveFileExtension(L"zipx"));
  // An extension that is already in the table is refused, and the lower case spelling does not
  // make it a new one.
  EXPECT_FALSE(f.AddFileExtension(L"zip", kQvArcTypeZip, false));
  EXPECT_TRUE(f.AddFileExtension(L"jar", kQvArcTypeZip, false));
  EXPECT_EQ(f.DetermineArchiveType(L"/x/a.JAR", false), kQvArcTypeZip);
  // The numbers are the values of QvArcType. Together the two lists cover 0 to 15 without a gap,
  // so a change to the supported formats shows up here.
  for (int t : {1, 2, 4, 6, 8, 9, 11, 12, 13, 14}) EXPECT_TRUE(f.IsSupportedFormat(QvArcType(t))) << t;
  for (int t : {0, 3, 5, 7, 10, 15}) EXPECT_FALSE(f.IsSupportedFormat(QvArcType(t))) << t;
}

TEST(ArchiveFactory, NamesOfFormats) {
  QvArchiveFactory f;
  QvLib::QvLocale locale;
  EXPECT_EQ(std::string(f.NameOfFormat(kQvArcTypeVDisk, locale).Utf8()), "VDISK");
  // A type without a format still has a printable name.
  EXPECT_EQ(std::string(f.NameOfFormat(kQvArcTypeNone, locale).Utf8()), "Unknown");
  EXPECT_EQ(std::string(f.NameOfFormat(kQvArcTypeZip, locale).Utf8()), "ZIP");
  EXPECT_EQ(std::string(f.NameOfFormat(kQvArcTypeXz, locale).Utf8()), "XZ");
  EXPECT_EQ(std::string(f.NameOfFormat(kQvArcType7z, locale).Utf8()), "7Z");
}

TEST(ArchiveClassifier, CompressedStreamsByContentWhateverTheirName) {
  TempDir t;
  std::string data = t.Write("data.txt", std::string(5000, 'q') + "some text to compress\n");
  struct Tool {
    const char* command;
    QvArcType type;
  } tools[] = {{"gzip -c", kQvArcTypeGzip}, {"bzip2 -c", kQvArcTypeBzip2}, {"xz -c", kQvArcTypeXz},
               {"compress -c", kQvArcTypeZ}};
  QvArchiveFactory f;
  for (const Tool& tool : tools) {
    // The program name is the command up to its first space, so "gzip -c" gives "gzip". It also
    // names the output files, which keeps the tools apart.
    std::string prog = std::string(tool.command).substr(0, std::string(tool.command).find(' '));
    if (!arctest::HaveTool(prog)) {
      // A missing tool counts as a failure, so the gap is noticed, but the loop goes on and still
      // checks the other tools.
      ADD_FAILURE() << prog << " is not installed";
      continue;
    }
    std::string out = t.Path(prog + ".doc");  // the wrong extension
    // This has to be an ASSERT, since the checks below mean nothing without the output file.
    ASSERT_TRUE(arctest::Run(std::string(tool.command) + " " + data + " > " + out)) << prog;
    // The same file is asked about twice. With true the content is examined and the stream is
    // recognised; with false only .doc counts, which belongs to no archive type.
    EXPECT_EQ(f.DetermineArchiveType(F(out), true), tool.type) << prog;
    EXPECT_EQ(f.DetermineArchiveType(F(out), false), kQvArcTypeNone) << prog;
    // Without any extension the name gives no hint at all, so the classifier has to find the type
    // from the bytes.
    std::string bare = t.Path(prog + "-noext");
    ASSERT_TRUE(arctest::Run("cp " + out + " " + bare));
    EXPECT_EQ(f.Classifier().DetermineArchiveTypeEx(QvLib::Fileid(F(bare))), tool.type) << prog;
  }
  // TAZ is always examined: a gzip stream named .taz is gzip, a file of other content keeps its type.
  std::string taz = t.Path("a.taz");
  ASSERT_TRUE(arctest::Run("gzip -c " + data + " > " + taz));
  EXPECT_EQ(f.DetermineArchiveType(F(taz), true), kQvArcTypeGzip);
  EXPECT_EQ(f.DetermineArchiveType(F(t.Write("b.taz", "plain text, no stream here at all")), true), kQvArcTypeZ);
}

TEST(ArchiveClassifier, PreCheckShortFilesAndDiskImages) {
  TempDir t;
  QvArchiveFactory f;
  // A compound document is never an archive, even with a gzip-like tail.
  std::string doc("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  doc += std::string(100, '\0');
  EXPECT_EQ(f.DetermineArchiveType(F(t.Write("doc.bin", doc)), true), kQvArcTypeNone);
  // Short files are still examined.
  EXPECT_EQ(f.DetermineArchiveType(F(t.Write("short", "BZh9")), true), kQvArcTypeBzip2);
  // One byte is only half of the two-byte gzip signature, so the file stays unrecognised.
  EXPECT_EQ(f.DetermineArchiveType(F(t.Write("tiny", "\x1f")), true), kQvArcTypeNone);
  // A missing file gives the answer "no type" and not an exception.
  EXPECT_EQ(f.DetermineArchiveType(F(t.Path("missing")), true), kQvArcTypeNone);
  // A pipe or a folder is not examined (opening a pipe would wait for a writer).
  ASSERT_EQ(::mkfifo(t.Path("pipe.gz").c_str(), 0644), 0);
  EXPECT_EQ(f.Classifier().DetermineArchiveTypeEx(QvLib::Fileid(F(t.Path("pipe.gz")))), kQvArcTypeNone);
  QvGZipArchiveType gzip;
  // Asked directly, without the classifier in front, the gzip check must refuse the pipe by
  // itself. If it opened the pipe, the test would hang.
  EXPECT_EQ(gzip.GetArchiveType(F(t.Path("pipe.gz"))), kQvArcTypeNone);
  EXPECT_EQ(f.Classifier().DetermineArchiveTypeEx(QvLib::Fileid(F(t.root()))), kQvArcTypeNone);
  // Disk images by extension and signature.
  std::string vhd(1024, 'x');
  // The signature goes to offset 512, the start of the last 512 bytes of the 1024-byte image. The
  // explicit length 9 keeps the null byte, which a plain literal would lose.
  vhd.replace(512, 9, std::string("conectix\0", 9));
  // The same bytes under another extension are not recognised, so a disk image needs both the
  // extension and the signature.
  EXPECT_EQ(f.DetermineArchiveType(F(t.Write("disk.img2", vhd)), true), kQvArcTypeNone);
  EXPECT_EQ(f.Classifier().DetermineArchiveTypeEx(QvLib::Fileid(F(t.Write("disk.vhd", vhd)))), kQvArcTypeVDisk);
  // Eight bytes of signature alone are too little, even with the right extension.
  EXPECT_EQ(f.Classifier().DetermineArchiveTypeEx(QvLib::Fileid(F(t.Write("small.vhd", "conectix")))), kQvArcTypeNone);
  EXPECT_EQ(f.Classifier().DetermineArchiveTypeEx(QvLib::Fileid(F(t.Write("d.vmdk", "KDMV" + std::string(80, '\0'))))),
            kQvArcTypeVDisk);
  // A text descriptor is accepted too, here with blanks in front and in lower case. The file after
  // it has similar words in a different form and is refused.
  EXPECT_EQ(f.Classifier().DetermineArchiveTypeEx(
                QvLib::Fileid(F(t.Write("t.vmdk", "  \n# disk descriptorfile\nversion=1\n")))),
            kQvArcTypeVDisk);
  EXPECT_EQ(f.Classifier().DetermineArchiveTypeEx(QvLib::Fileid(F(t.Write("n.vmdk", "# not a descriptor file")))),
            kQvArcTypeNone);
}

TEST(ArchiveFactory, RegisteredFormatsAndTrialLoads) {
  TempDir t;
  QvArchiveFactory f;
  // The registry is shared by the process, not held by f, which was created before this call and
  // still sees the new class. The earlier entry is therefore kept and put back below.
  auto previous = QvRegisterArchiveFormat(kQvArcTypeZip, &MakeFake);
  // Without a registered class the factory returns null, so callers have to check the result.
  EXPECT_EQ(f.CreateInstance(kQvArcTypeCab, L"/x/a.cab"), nullptr);
  // The caller owns the new archive, hence the unique_ptr.
  std::unique_ptr<QvArchive> a(f.CreateInstance(kQvArcTypeZip, L"/x/a.zip"));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->ArchiveName() == L"/x/a.zip");
  // The Zip trial load recognises content whatever the name; a throwing load counts as "not Zip".
  EXPECT_EQ(f.DetermineArchiveType(F(t.Write("x.dat", "FAKE archive")), true), kQvArcTypeZip);
  // The fake's Load throws for this content. The exception must stay inside the classifier, or the
  // test would end here.
  EXPECT_EQ(f.DetermineArchiveType(F(t.Write("y.dat", "BOOM archive")), true), kQvArcTypeNone);
  // Creatable: a registered class answers 1 (no host record), no class 0; no file is left behind.
  std::string folder = t.Path("new");
  ::mkdir(folder.c_str(), 0755);
  EXPECT_EQ(f.IsExtensionCreatable(L"zip", F(folder)), 1);
  EXPECT_EQ(f.IsExtensionCreatable(L"cab", F(folder)), 0);
  // Any file made while trying the folder would appear in the listing, so an empty text proves
  // that it was cleaned up.
  EXPECT_EQ(arctest::Listing(folder), "");
  QvRegisterArchiveFormat(kQvArcTypeZip, previous);
  EXPECT_EQ(f.DetermineArchiveType(F(t.Path("x.dat")), true), previous ? kQvArcTypeZip : kQvArcTypeNone);
}
