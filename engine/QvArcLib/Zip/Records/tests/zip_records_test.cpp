// The pure parsers: embedded NULs, fixed records, the end-record search, extra fields and name
// decoding, each on bytes built here.
#include <gtest/gtest.h>

#include "QvArcLib/Zip/Records/QvZipCheck.h"
#include "QvArcLib/Zip/Load/QvZipEndRecords.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Records/QvZipExtra.h"
#include "QvArcLib/Zip/Records/QvZipHost.h"
#include "QvArcLib/Zip/Records/QvZipNames.h"
#include "QvArcLib/Zip/Records/QvZipRecords.h"
#include "QvLib/QvCrc32.h"

using namespace QvArcLib;

namespace {

// Little-endian, as Zip stores its numbers: the low byte comes first, so 0x0201 gives the bytes 01
// 02. Bits above the sixteenth are dropped.
std::string U16(unsigned v) { return std::string{char(v), char(v >> 8)}; }
std::string U32(unsigned v) { return U16(v & 0xFFFF) + U16(v >> 16); }
std::string U64(unsigned long long v) { return U32(unsigned(v)) + U32(unsigned(v >> 32)); }
// One extra field: id, data size, data. The size is taken from the data, so a field that lies
// about its size has to be put together by hand from U16 calls.
std::string Field(unsigned id, const std::string& data) { return U16(id) + U16(unsigned(data.size())) + data; }
// Borrows the string's own bytes, so the pointer holds only while that string lives unchanged.
const uint8_t* B(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Builds 22 fixed bytes plus the comment. commentLength is passed apart from the comment so that a
// test can store a length that does not match the bytes that follow.
std::string EndRecord(unsigned entries, unsigned size, unsigned offset, const std::string& comment,
                      unsigned commentLength) {
  return std::string("PK\x05\x06", 4) + U16(0) + U16(0) + U16(entries) + U16(entries) + U32(size) + U32(offset) +
         U16(commentLength) + comment;
}

}  // namespace

// Covers the three outcomes: an inner NUL replaced while the trailing ones are cut, a text of NULs
// that shrinks to nothing, and a null text whose length comes back as given.
TEST(ZipRecords, EmbeddedNuls) {
  char t[] = {'a', 0, 'b', 0, 0, 0};
  EXPECT_EQ(SubstituteEmbeddedNuls(t, 6, '_'), 3);
  EXPECT_EQ(std::string(t, 3), "a_b");
  char z[] = {0, 0};
  EXPECT_EQ(SubstituteEmbeddedNuls(z, 2, '_'), 0);
  EXPECT_EQ(SubstituteEmbeddedNuls(nullptr, 7, '_'), 7);
}

// Each parser is called with one byte too few and then with exactly its size, which pins both
// sides of its length check.
TEST(ZipRecords, FixedParsersNeedTheirBytes) {
  std::string fixed(42, '\0');
  QvCentralHdr c;
  EXPECT_EQ(c.ProcessFixedCentralHeaderFromBuffer(B(fixed), 41), 0);
  // The neighbouring fields mostly hold different values, so a take that is skipped or out of
  // order shows up in the checks below.
  fixed = U16(0x031E) + U16(20) + U16(0x0808) + U16(8) + U16(1) + U16(2) + U32(0xDEADBEEF) + U32(10) + U32(20) +
          U16(3) + U16(4) + U16(5) + U16(6) + U16(1) + U32(0x81A40000) + U32(99);
  ASSERT_EQ(c.ProcessFixedCentralHeaderFromBuffer(B(fixed), 42), 42);
  EXPECT_EQ(c.versionMadeBy, 0x031E);
  EXPECT_EQ(c.crc32, 0xDEADBEEF);
  EXPECT_EQ(c.nameLength, 3);
  EXPECT_EQ(c.commentLength, 5);
  EXPECT_EQ(c.diskNumberStart, 6);
  EXPECT_EQ(c.externalAttributes, 0x81A40000u);
  EXPECT_EQ(c.localHeaderOffset, 99u);
  // The record just parsed set nameLength to 3, so two bytes are refused.
  EXPECT_EQ(c.ProcessFileidFromBuffer("ab", 2), 0);  // shorter than the name length
  QvLocalHdr l;
  EXPECT_EQ(l.ProcessFixedLocalHeaderFromBuffer(B(fixed), 25), 0);
  // The central record's bytes serve again as plain filler from here on; only the consumed counts
  // matter, not the field values.
  EXPECT_EQ(l.ProcessFixedLocalHeaderFromBuffer(B(fixed), 26), 26);
  QvExtLocalHdr d;
  EXPECT_EQ(d.ProcessExtLocalHeaderFromBuffer(B(fixed), 11), 0);
  EXPECT_EQ(d.ProcessExtLocalHeaderFromBuffer(B(fixed), 12), 12);
  QvZip64ExtLocalHdr d64;
  EXPECT_EQ(d64.ProcessZip64ExtLocalHeaderFromBuffer(B(fixed), 19), 0);
  EXPECT_EQ(d64.ProcessZip64ExtLocalHeaderFromBuffer(B(fixed), 20), 20);
}

TEST(ZipRecords, BoundedReaderRejectsWithItsCode) {
  const uint8_t b[3] = {1, 2, 3};
  QvZipBytes r(b, 3, 205);
  // Takes two of the three bytes, low byte first. The single byte left cannot fill the next U16,
  // which must throw with the code given to the constructor.
  EXPECT_EQ(r.U16(), 0x0201);
  try {
    r.U16();
    // Reached only when nothing was thrown; without it a reader that ran past its span would pass
    // this test.
    FAIL();
  } catch (const QvLib::QvFatalError& e) {
    EXPECT_EQ(e.GetID(), 205);
  }
}

TEST(ZipRecords, EndRecordSearch) {
  QvZipNullHost host;
  struct Case {
    const char* what;
    std::string bytes;
    bool found;
    long pos;
  };
  std::string empty = EndRecord(0, 0, 0, "", 0);
  // The first record takes 22 bytes and the filler 10, so the second one starts at 32.
  std::string two = EndRecord(1, 1, 1, "", 0) + std::string(10, 'x') + EndRecord(2, 2, 2, "", 0);
  Case cases[] = {
      {"21 bytes", empty.substr(0, 21), false, -1},
      {"exactly an empty end record", empty, true, 0},
      {"two records: the later wins", two, true, 32},
      {"stray bytes after the comment", EndRecord(0, 0, 0, "hi", 2) + "zz", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ZipFindEndRecordSignature(B(c.bytes), c.bytes.size()), c.pos);
    // A new object for each case, so that fields parsed from one case cannot make the next one
    // pass.
    QvEndOfCDir end(&host);
    // 1000 stands for the file position of the window's first byte. The parsed offset is that base
    // plus the position found, so the second record of the two lies at 1032.
    EXPECT_EQ(end.ParseWindow(B(c.bytes), c.bytes.size(), 1000, nullptr), c.found);
    if (c.found) {
      EXPECT_EQ(end.offset, 1000 + c.pos);
    }
  }
  // A comment length beyond the file is cut, with message 494.
  std::string cut = EndRecord(0, 0, 0, "abc", 200);
  QvEndOfCDir end(&host);
  ASSERT_TRUE(end.ParseWindow(B(cut), cut.size(), 0, nullptr));
  // The record claims 200 comment bytes but only three follow it, so the length kept is 3.
  EXPECT_EQ(end.commentLength, 3);
  EXPECT_EQ(std::string(end.comment.Utf8()), "abc");
  EXPECT_EQ(host.last, 494);
  // A Zip signature right after the comment: not the archive's end.
  std::string bad = EndRecord(0, 0, 0, "", 0) + std::string("PK\x03\x04", 4);
  QvEndOfCDir end2(&host);
  EXPECT_THROW(end2.ParseWindow(B(bad), bad.size(), 0, nullptr), QvLib::QvFatalError);
  // Start part above this part is taken as this part; saturated offset asks for Zip64.
  std::string s = std::string("PK\x05\x06", 4) + U16(1) + U16(5) + U16(0) + U16(0) + U32(0) + U32(0xFFFFFFFF) + U16(0);
  QvEndOfCDir end3(&host);
  ASSERT_TRUE(end3.ParseWindow(B(s), s.size(), 0, nullptr));
  // The bytes name part 1 as this part and part 5 as the start part, so 1 is expected here.
  EXPECT_EQ(end3.startDisk, 1u);
  EXPECT_TRUE(end3.AnySaturated());
}

TEST(ZipExtra, AreaParsing) {
  // One area per case, with the ids that must survive parsing. ids and generic run in parallel:
  // generic[i] tells whether field i is kept as a plain QvExtraGeneric instead of a type of its
  // own. Empty lists mean that nothing is kept. In the overrun case the second field claims 50
  // bytes and has two, so only 0x5455 remains.
  struct Case {
    const char* what;
    std::string area;
    std::vector<uint16_t> ids;
    std::vector<bool> generic;
  };
  Case cases[] = {
      {"three bytes", "abc", {}, {}},
      {"last field runs past the end", Field(0x5455, "12345") + U16(0x7875) + U16(50) + "xx", {0x5455}, {true}},
      {"Zip64 of 6 bytes is dropped", Field(1, std::string(6, 'z')), {}, {}},
      {"Zip64 of 32 bytes is dropped", Field(1, std::string(32, 'z')), {}, {}},
      {"Zip64 of 4 bytes: part number only", Field(1, U32(7)), {1}, {false}},
      {"NTFS of 31 bytes is generic", Field(0x000A, std::string(31, 'n')), {0x000A}, {true}},
      {"AES of vendor XY is generic", Field(0x9901, U16(2) + "XY" + "\x03" + U16(8)), {0x9901}, {true}},
      {"AES of strength 4 is dropped", Field(0x9901, U16(2) + "AE" + "\x04" + U16(8)), {}, {}},
      {"AES of 8 bytes is dropped", Field(0x9901, U16(2) + "AE" + "\x03" + U16(8) + "!"), {}, {}},
      {"reference of 19 bytes is generic", Field(0x9903, std::string(19, 'r')), {0x9903}, {true}},
      {"Unicode path of another version", Field(0x7075, std::string("\x02", 1) + U32(0) + "x"), {0x7075}, {true}},
      {"strong encryption of format 3", Field(0x0017, U16(3) + U16(0x6601) + U16(128) + U16(1)), {0x0017}, {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QvExtraList list(B(c.area), c.area.size());
    // Must be an ASSERT: with a wrong count the loop below would index past the list or past the
    // expected values.
    ASSERT_EQ(list.Count(), c.ids.size());
    for (size_t i = 0; i < c.ids.size(); ++i) {
      EXPECT_EQ(list.At(i)->headerId, c.ids[i]);
      EXPECT_EQ(dynamic_cast<QvExtraGeneric*>(list.At(i)) != nullptr, c.generic[i]);
    }
    // Writing back gives the bytes of the fields kept.
    std::vector<uint8_t> out(list.SizeOfExtraBuffer() + 8u);
    // The 8 spare bytes keep the buffer from being empty when no field was kept. Only the success
    // of the write is checked here; the NTFS case below compares the bytes.
    EXPECT_TRUE(list.WriteToBuffer(out.data(), out.size()));
  }
  // An NTFS field of 40 bytes keeps its last 8 and writes them back.
  std::string ntfs = Field(0x000A, U32(0) + U16(1) + U16(24) + U64(1) + U64(2) + U64(3) + "12345678");
  // The data adds up to 4 + 2 + 2 + 24 + 8 = 40 bytes. The 24 in the inner size covers the three
  // 64-bit values, so the last 8 bytes lie outside it and would be lost if only the known values
  // were written back.
  QvExtraList list(B(ntfs), ntfs.size());
  ASSERT_EQ(list.Count(), 1u);
  std::vector<uint8_t> out(ntfs.size());
  ASSERT_TRUE(list.WriteToBuffer(out.data(), out.size()));
  EXPECT_EQ(std::string(out.begin(), out.end()), ntfs);
  // A copy of a list holding a generic 0x9901 field is generic again.
  std::string xy = Field(0x9901, U16(2) + "XY" + "\x03" + U16(8));
  QvExtraList a(B(xy), xy.size());
  QvExtraList b(a);
  ASSERT_EQ(b.Count(), 1u);
  EXPECT_NE(dynamic_cast<QvExtraGeneric*>(b.At(0)), nullptr);
}

TEST(ZipExtra, CentralProcessing) {
  // Builds a member named "n" from a central record and an extra area, then runs the steps in the
  // order the data depends on: fixed part, name, extra area, and last the applying of the fields.
  // The name has to be there by then, because the Unicode path field carries a check value of it.
  auto entryWith = [](uint32_t csize, uint32_t usize, uint32_t offset, const std::string& area, uint16_t flags = 0,
                      uint16_t method = 8) {
    QvZipEntry e;
    std::string fixed = U16(0x031E) + U16(20) + U16(flags) + U16(method) + U16(0) + U16(0x5021) + U32(0x11111111) +
                        U32(csize) + U32(usize) + U16(1) + U16(unsigned(area.size())) + U16(0) + U16(0) + U16(0) +
                        U32(0) + U32(offset);
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns an entry.
    EXPECT_EQ(e.ProcessCentralHeaderFromBuffer(B(fixed), 42), 42);
    EXPECT_EQ(e.ProcessFileidFromBuffer("n", 1, kZipHdrCentral, nullptr), 1);
    EXPECT_EQ(e.ProcessExtraDataFromBuffer(area.data(), int(area.size()), kZipHdrCentral), int(area.size()));
    e.ApplyCentralExtraFields();
    return e;
  };
  // Only the compressed size saturated: the first value is the compressed size.
  QvZipEntry e1 = entryWith(0xFFFFFFFF, 5, 7, Field(1, U64(1ULL << 33)));
  // 1 << 33 has no bits in its low half, so a value cut to 32 bits would show as 0.
  EXPECT_EQ(e1.compressedSize, 1LL << 33);
  EXPECT_EQ(e1.uncompressedSize, 5);
  EXPECT_EQ(e1.localHeaderOffset, 7);
  EXPECT_TRUE(e1.zip64);
  // All three saturated, with a part number.
  QvZipEntry e2 = entryWith(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, Field(1, U64(1) + U64(2) + U64(3) + U32(4)));
  // The Zip64 values come with the uncompressed size first, while the fixed record has the
  // compressed size first; the values 1 and 2 would expose a swap.
  EXPECT_EQ(e2.uncompressedSize, 1);
  EXPECT_EQ(e2.compressedSize, 2);
  EXPECT_EQ(e2.localHeaderOffset, 3);
  EXPECT_EQ(e2.partNumber, 4u);
  // AES: encrypted method-99 member gets its record; the effective method is the real one.
  QvZipEntry e3 = entryWith(10, 10, 0, Field(0x9901, U16(2) + "AE" + "\x03" + U16(12)), 1, 99);
  // The payload reads version 2, vendor AE, strength 3, method 12. Strength 3 gives the 256-bit
  // key, version 2 sets ae2, and 12 replaces the marker 99 as the effective method.
  ASSERT_TRUE(e3.aes);
  EXPECT_EQ(e3.aes->keyBits, 256);
  EXPECT_TRUE(e3.aes->ae2);
  EXPECT_EQ(e3.EffectiveMethod(), 12u);
  // AES of another vendor: the unsupported-encryption record names it.
  QvZipEntry e4 = entryWith(10, 10, 0, Field(0x9901, U16(2) + "XY" + "\x03" + U16(12)), 1, 99);
  ASSERT_TRUE(e4.unsupportedEncryption);
  EXPECT_EQ(e4.unsupportedEncryption->c1, 'X');
  EXPECT_EQ(e4.unsupportedEncryption->version, 2);
  // A Unicode path with a wrong check value leaves the header's name.
  QvZipEntry e5 = entryWith(1, 1, 0, Field(0x7075, std::string("\x01", 1) + U32(0) + "other"));
  // The stored check value 0 is not the CRC of "n", so the field's "other" is ignored.
  EXPECT_EQ(std::string(e5.name.Utf8()), "n");
  // The check value covers the header's name, not the new name in the field.
  unsigned crc = QvLib::QvCrc32Update(0, "n", 1);
  QvZipEntry e6 = entryWith(1, 1, 0, Field(0x7075, std::string("\x01", 1) + U32(crc) + "\xC3\xA9"));
  EXPECT_EQ(std::string(e6.name.Utf8()), "\xC3\xA9");
  EXPECT_TRUE(e6.nameChanged);
  // Duplicate-file reference: a good check value takes the UUID, a bad one marks the mismatch.
  uint8_t ub[16];
  // Bytes 1 to 16, so the UUID cannot be taken for the nil one that marks a member without a
  // reference.
  for (int i = 0; i < 16; ++i) ub[i] = uint8_t(i + 1);
  QvLib::QvUUID id = ZipUuidFromBytes(ub);
  // The check value ties the UUID to the member's method, its date and time, and its CRC. These
  // arguments must repeat what entryWith writes (8, 0x5021 with time 0, 0x11111111); changing them
  // there alone turns e7 into a mismatch.
  unsigned check = ZipComputeUuidCrc(id, 8, (0x5021u << 16) | 0, 0x11111111);
  std::string ref = Field(0x9903, U32(check) + std::string(reinterpret_cast<char*>(ub), 16));
  QvZipEntry e7 = entryWith(1, 1, 0, ref);
  EXPECT_FALSE(e7.uuid.IsNil());
  EXPECT_FALSE(e7.uuidMismatch);
  // Flipping one bit is enough to spoil the check value; the UUID must then stay nil.
  QvZipEntry e8 = entryWith(1, 1, 0, Field(0x9903, U32(check ^ 1) + std::string(reinterpret_cast<char*>(ub), 16)));
  EXPECT_TRUE(e8.uuid.IsNil());
  EXPECT_TRUE(e8.uuidMismatch);
}

TEST(ZipEntry, DirectoriesAttributesAndLocalChecks) {
  // Host 3 keeps a Unix mode in the upper 16 attribute bits, and host 0 uses the DOS directory bit
  // 0x10. Without either, a trailing slash decides, but for host 0 only when the size is 0: "d/"
  // with 5 bytes is a file. Host 2 counts as a directory in spite of its size of 3.
  struct Case {
    int host;
    uint32_t attr;
    const char* name;
    uint32_t size;
    bool dir;
  } cases[] = {
      {3, 0x41ED0000, "d", 0, true},   {0, 0x10, "d", 0, true},      {0, 0, "d/", 5, false},
      {0, 0, "d/", 0, true},           {3, 0x81A40000, "f", 1, false}, {2, 0, "vms/", 3, true},
  };
  for (const auto& c : cases) {
    QvZipEntry e;
    // The host goes in the high byte and the version, here 20, in the low one.
    e.central.versionMadeBy = uint16_t((c.host << 8) | 20);
    e.central.externalAttributes = c.attr;
    e.name = QvLib::FidString(c.name);
    e.uncompressedSize = c.size;
    EXPECT_EQ(e.IsDirectory(), c.dir) << c.host << " " << c.name;
  }
  // Local header checks: a method difference fails even with a data descriptor.
  QvZipEntry e;
  // The central record says method 8 and the local one below says 0, which must give 208.
  e.central.flags = kZipFlagDescriptor;
  e.central.method = 8;
  std::string local = U16(20) + U16(kZipFlagDescriptor) + U16(0) + U16(0) + U16(0) + U32(0) + U32(0) + U32(0) + U16(1) + U16(0);
  ASSERT_EQ(e.ProcessLocalHeaderFromBuffer(B(local), 26), 26);
  try {
    e.CheckLocalHeaderForInconsistencies(nullptr, false);
    FAIL();
  } catch (const QvLib::QvSevereError& err) {
    EXPECT_EQ(err.GetID(), 208);
  }
  // Now the methods agree, and the same local record passes.
  e.central.method = 0;
  EXPECT_NO_THROW(e.CheckLocalHeaderForInconsistencies(nullptr, false));
  // The descriptor flag is cleared in both headers so that they still agree on it; the CRC of 5
  // against the local 0 is then the difference reported as 207.
  e.central.flags = 0;
  e.local->flags = 0;
  e.central.crc32 = 5;
  try {
    e.CheckLocalHeaderForInconsistencies(nullptr, false);
    FAIL();
  } catch (const QvLib::QvSevereError& err) {
    EXPECT_EQ(err.GetID(), 207);
  }
}

TEST(ZipNames, DecodingAndSafeNames) {
  // 0x82 cannot start a UTF-8 sequence, so the whole text falls back to code page 437, where it is
  // U+00E9. The next line reaches the same character through the valid pair C3 A9, also without
  // the flag.
  EXPECT_EQ(ZipDecodeText("caf\x82", 4, false), L"caf\u00E9");
  EXPECT_EQ(ZipDecodeText("caf\xC3\xA9", 5, false), L"caf\u00E9");
  // With the flag set there is no fallback: the bad byte alone becomes U+FFFD and decoding goes on
  // after it. The literal is split because \xFF followed directly by b would be read as one longer
  // hex escape.
  EXPECT_EQ(ZipDecodeText("a\xFF" "b", 3, true), L"a\uFFFDb");
  // The three bytes decode to 0xD800, which the range check refuses; C0 below already fails as a
  // lead byte.
  EXPECT_FALSE(ZipIsWellFormedUtf8("\xED\xA0\x80", 3));  // a surrogate
  EXPECT_FALSE(ZipIsWellFormedUtf8("\xC0\xAF", 2));      // over-long
  EXPECT_TRUE(ZipIsWellFormedUtf8("\xF0\x9F\x98\x80", 4));

  QvZipNullHost host;
  // message is the last id posted, with -1 for a name that passes without a post. The
  // 300-character name has no separator, so it is cut straight to 255.
  struct Case {
    std::wstring in, out;
    int message;
  } cases[] = {
      {L"C:\\dir\\file.txt", L"dir/file.txt", 495},
      {L"/etc/x", L"etc/x", 495},
      {L"\\\\server\\share\\f", L"f", 495},
      {L"../a/./b", L"../a/./b", -1},
      {std::wstring(300, L'n'), std::wstring(255, L'n'), 492},
  };
  for (const auto& c : cases) {
    // The host is shared by the cases, so an id left from the one before has to be wiped.
    host.last = -1;
    std::wstring n = c.in;
    ZipCheckFileName(n, &host);
    EXPECT_EQ(n, c.out);
    EXPECT_EQ(host.last, c.message);
  }
  // The 501 characters are within the limit for the whole text, but the last component is not, so
  // 45 characters come off its end and the first component stays whole.
  std::wstring deep = std::wstring(200, L'a') + L"/" + std::wstring(300, L'b');
  ZipCheckFileName(deep, &host);
  EXPECT_EQ(deep.size(), 200u + 1 + 255);
}

TEST(ZipEntry, FullHeaderCheckAndNotes) {
  // Makes an entry whose two headers agree except for the version and time passed in; the method
  // goes into both. The central side always has version 20 and time 0x6000.
  auto make = [](uint16_t localVersion, uint16_t localTime, uint16_t method) {
    QvZipEntry e;
    e.central.versionNeeded = 20;
    e.central.versionMadeBy = 0x0314;
    e.central.method = method;
    e.central.dosTime = 0x6000;
    e.central.dosDate = 0x5321;
    e.name = QvLib::FidString("m");
    std::string local = U16(localVersion) + U16(0) + U16(method) + U16(localTime) + U16(0x5321) + U32(0) + U32(0) +
                        U32(0) + U16(1) + U16(0);
    e.ProcessLocalHeaderFromBuffer(B(local), 26);
    return e;
  };
  // code 0 means that no error is thrown. Local version 45 against the central 20 is an error for
  // method 8 but accepted for method 9, and a time that is off by one gives 225.
  struct Case {
    uint16_t version, time, method;
    int code;
  } cases[] = {{20, 0x6000, 8, 0}, {45, 0x6000, 8, 224}, {45, 0x6000, 9, 0}, {20, 0x6001, 8, 225}};
  for (const auto& c : cases) {
    QvZipNullHost host;
    QvZipEntry e = make(c.version, c.time, c.method);
    int got = 0;
    try {
      e.CheckFileHeadersForInconsistencies(&host);
    } catch (const QvLib::QvSevereError& err) {
      got = err.GetID();
    }
    EXPECT_EQ(got, c.code) << c.version << " " << c.time;
  }
  // Version needed 5.1 posts note 397; 6.3 with made-by 6.3 posts nothing.
  QvZipNullHost host;
  QvZipEntry e = make(20, 0x6000, 8);
  e.central.versionNeeded = 51;
  e.NoteZipFileOddities(&host);
  EXPECT_EQ(host.last, 397);
  QvZipNullHost quiet;
  e.central.versionNeeded = 63;
  // The low byte 0x3F is 63, so made-by matches the version needed. A second host is used because
  // the first has already counted a post.
  e.central.versionMadeBy = 0x033F;
  e.NoteZipFileOddities(&quiet);
  EXPECT_EQ(quiet.posted, 0);
}

TEST(ZipEntry, SettersForWriters) {
  QvZipEntry e;
  e.SetHostMadeBy(kZipHostUnix);
  e.SetVersionMadeBy(63);
  // The two setters fill one byte each, the host the high one and 63 (0x3F) the low one, without
  // disturbing the other.
  EXPECT_EQ(e.central.versionMadeBy, 0x033F);
  EXPECT_TRUE(e.versionChanged);
  e.SetGpfUtf8Name(true);
  e.SetGpfPatchData(true);  // local header only, and there is none
  EXPECT_EQ(e.central.flags, kZipFlagUtf8);
  QvZipNullHost host;
  // Too late a year is pulled back to the end of 2099, with message 496 to the host.
  e.SetFileTime(QvLib::QvTimeStamp(2150, 1, 1, 0, 0, 0, 0), &host);
  QvLib::QvTimeStamp t = e.FileTime();
  EXPECT_EQ(t.GetYear(), 2099);
  EXPECT_EQ(t.GetMonth(), 12);
  EXPECT_EQ(t.GetMinute(), 59);
  EXPECT_EQ(host.last, 496);
  // Too early a date becomes one in 1980 at hour 12. Without a host to tell, the same date throws
  // instead, as the last call shows.
  e.SetFileTime(QvLib::QvTimeStamp(1970, 1, 1, 0, 0, 0, 0), &host);
  t = e.FileTime();
  EXPECT_EQ(t.GetYear(), 1980);
  EXPECT_EQ(t.GetHour(), 12);
  EXPECT_THROW(e.SetFileTime(QvLib::QvTimeStamp(1970, 1, 1, 0, 0, 0, 0), nullptr), QvLib::TimeStampOutOfBounds);

  uint8_t ub[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  QvLib::QvUUID id = ZipUuidFromBytes(ub);
  e.AddUuidExtraData(id);
  // Replacing must not add a second field, hence the count of 1 below.
  e.ReplaceUuidExtraData(id);
  ASSERT_TRUE(e.centralExtra);
  EXPECT_EQ(e.centralExtra->Count(), 1u);
  // 4 bytes of field header, 4 of check value and 16 of UUID.
  EXPECT_EQ(e.central.extraLength, 24);
  // The field written and read back applies: its check value matches the member.
  std::vector<uint8_t> out(24);
  ASSERT_TRUE(e.centralExtra->WriteToBuffer(out.data(), out.size()));
  QvZipEntry copy = e;
  // Cleared so that a UUID found afterwards can only come from the bytes read back. The copy keeps
  // the method, time and CRC that the check value was made from.
  copy.uuid.SetNil();
  copy.ProcessExtraDataFromBuffer(reinterpret_cast<const char*>(out.data()), 24, kZipHdrCentral);
  copy.ApplyCentralExtraFields();
  EXPECT_FALSE(copy.uuid.IsNil());
  EXPECT_FALSE(copy.uuidMismatch);
  e.RemoveUuidExtraData();
  EXPECT_TRUE(e.uuid.IsNil());
  // The stored length has to follow the removal, or the header would announce 24 bytes that are no
  // longer there.
  EXPECT_EQ(e.central.extraLength, 0);
}
