// The method, level and filter chosen for a new member, and the AES format choice.
#include <gtest/gtest.h>

#include <string>

#include "QvArcLib/Zip/Records/QvZipExtra.h"
#include "QvArcLib/Zip/Write/QvZipMethodChoice.h"

using namespace QvArcLib;

// Every row asks for the best method with data present, so path and options level decide the
// answer. The same name can give different results: "song.mp3" is Bzip2 at options level 2 but Mp3
// at 3, and "setup.exe" is Lzma at 1 but Xz at 2. Upper and mixed case extensions must match too,
// as in "photo.JPG" and "a.Png".
TEST(WriteMethodChoice, BestMethodForTheFileType) {
  struct Case {
    int optionsLevel;
    const char* path;
    int method, level;
    // Compared with xzFilter.id. Only "setup.exe" at options level 2 expects a nonzero id.
    int filter;
  } cases[] = {
      {0, "dir/readme", kZipMethodPpmd, 9, 0},     {0, "notes.txt", kZipMethodPpmd, 11, 0},
      {0, "photo.JPG", kZipMethodJpeg, 9, 0},      {0, "archive.zip", kZipMethodXz, 16, 0},
      {0, "data.xyz", kZipMethodLzma, 6, 0},       {0, "src/x.C++", kZipMethodPpmd, 9, 0},
      {0, "a.Png", kZipMethodXz, 13, 0},           {0, "clip.mp4", kZipMethodZstd, 9, 0},
      {2, "movie.mp4", kZipMethodDeflate64, 9, 0}, {2, "song.mp3", kZipMethodBzip2, 9, 0},
      {3, "song.mp3", kZipMethodMp3, 9, 0},        {2, "setup.exe", kZipMethodXz, 5, 4},
      {1, "setup.exe", kZipMethodLzma, 5, 0},      {0, "x.xml", kZipMethodPpmd, 12, 0},
      {0, "shot.ORF", kZipMethodLzma, 14, 0},      {0, "sound.wave", kZipMethodWavPack, 9, 0},
      {0, "v.pre-2-0", kZipMethodPpmd, 9, 0},      {0, ".bashrc", kZipMethodPpmd, 9, 0},
  };
  for (const Case& c : cases) {
    QvZipMethodChoice m = DetermineCompressionMethodToUse(kQvCompBest, c.optionsLevel, c.path, true);
    EXPECT_EQ(m.method, c.method) << c.path << " " << c.optionsLevel;
    EXPECT_EQ(m.level, c.level) << c.path;
    EXPECT_EQ(m.xzFilter.id, c.filter) << c.path;
  }
  // Without data the table is not consulted.
  EXPECT_EQ(DetermineCompressionMethodToUse(kQvCompBest, 0, "empty.txt", false).method, kZipMethodStored);
}

// Explicit options mostly keep their method. The exceptions are archive-like names, which Deflate
// stores at level 4 but compresses at level 5, while Bzip2 still compresses "old.zip" at level 2.
// ".zipped" must not be taken for ".zip".
TEST(WriteMethodChoice, OptionsArchiveTypesAndLevelFloor) {
  struct Case {
    QvCompressionMethodOption option;
    int level;
    const char* path;
    // The level handed back. Lzma at 0 and Zstd at -3 are both raised to 1, but Deflate at 0 turns
    // into stored and keeps 0. An unknown option gives the invalid method with its level
    // untouched.
    int method, outLevel;
  } cases[] = {
      {kQvCompDeflate, 4, "old.ZIP", kZipMethodStored, 4},
      {kQvCompDeflate, 5, "old.ZIP", kZipMethodDeflate, 5},
      {kQvCompDeflate64, 2, "x.lzh", kZipMethodStored, 2},
      {kQvCompDeflate, 3, "x.Z", kZipMethodStored, 3},
      {kQvCompDeflate, 3, "x.zipped", kZipMethodDeflate, 3},
      {kQvCompBzip2, 2, "old.zip", kZipMethodBzip2, 2},
      {kQvCompDeflate, 0, "a.txt", kZipMethodStored, 0},
      {kQvCompLzma, 0, "a.txt", kZipMethodLzma, 1},
      {kQvCompZstd, -3, "a.txt", kZipMethodZstd, 1},
      {kQvCompDefault, 6, "a.txt", kZipMethodDeflate, 6},
      {kQvCompStore, 9, "a.txt", kZipMethodStored, 9},
      {QvCompressionMethodOption(13), 6, "a", kZipMethodInvalid, 6},
  };
  for (const Case& c : cases) {
    QvZipMethodChoice m = DetermineCompressionMethodToUse(c.option, c.level, c.path, true);
    EXPECT_EQ(m.method, c.method) << c.path << " " << c.option << " " << c.level;
    EXPECT_EQ(m.level, c.outLevel) << c.path;
  }
  EXPECT_EQ(ConvertToEncryptionMethod(kQvEncOptZip20), kZipEncTraditional);
  EXPECT_EQ(ConvertToEncryptionMethod(kQvEncOptAes128), kZipEncAes128);
  EXPECT_EQ(ConvertToEncryptionMethod(kQvEncOptAes256), kZipEncAes256);
  // "None" and an out-of-range option give the same answer, so a caller cannot tell them apart
  // from the result.
  EXPECT_EQ(ConvertToEncryptionMethod(kQvEncOptNone), kZipEncUnknown);
  EXPECT_EQ(ConvertToEncryptionMethod(QvEncryptionMethodOption(9)), kZipEncUnknown);
}

// For Deflate the answer flips between 19 and 20 in the second argument. Bzip2 still gets AE-2 at
// 20, and a true last argument gives it even at 1000, though never to the Zip20 option.
TEST(WriteMethodChoice, AesFormat) {
  EXPECT_TRUE(ZipUseAE2(kQvEncOptAes256, 19, kZipMethodDeflate, false));
  EXPECT_FALSE(ZipUseAE2(kQvEncOptAes256, 20, kZipMethodDeflate, false));
  EXPECT_TRUE(ZipUseAE2(kQvEncOptAes256, 20, kZipMethodBzip2, false));
  EXPECT_TRUE(ZipUseAE2(kQvEncOptAes128, 1000, kZipMethodDeflate, true));
  EXPECT_FALSE(ZipUseAE2(kQvEncOptZip20, 1, kZipMethodDeflate, true));
  // Version and key length are read back separately, so swapping the last two arguments would
  // show.
  auto field = ZipCreateStrongEncryptionExtraField(kZipMethodDeflate, 2, 256);
  EXPECT_EQ(field->vendorVersion, 2);
  EXPECT_EQ(field->keyBits, 256);
  EXPECT_EQ(field->GetCompressionMethod(), kZipMethodDeflate);
  EXPECT_TRUE(ZipEncryptingFile(true, false));
  EXPECT_FALSE(ZipEncryptingFile(true, true));
}
