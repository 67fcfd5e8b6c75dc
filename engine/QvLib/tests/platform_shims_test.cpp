// Integer preferences in the XDG config folder, shared libraries, the system version and the UUIDs.
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <set>

#include "QvFsTestTree.h"
#include "QvLib/FidString.h"
#include "QvLib/QvPlatform.h"
#include "QvLib/QvString.h"
#include "QvLib/QvWin32Api.h"
#include "QvLib/QvUUID.h"

using namespace QvLib;
using qvtest::ReadAll;
using qvtest::TempTree;

TEST(QvPrivateProfile, IntegersRoundTripThroughTheConfigFile) {
  TempTree t;
  // Points the preference file into the temporary tree, so the test never touches the user's own
  // settings. This has to come before the first preference call.
  setenv("XDG_CONFIG_HOME", t.root().c_str(), 1);
  EXPECT_EQ(QvPreferenceFilePath(), t.root() + "/quova/engine-preferences.conf");
  // Neither the file nor the key exists yet, so the default is returned.
  EXPECT_EQ(QvGetPrivateProfileInt(L"s", L"Missing", 17, L"f"), 17);
  ASSERT_TRUE(QvWritePrivateProfileInt(L"s", L"Level", -42, nullptr));
  ASSERT_TRUE(QvWritePrivateProfileInt(nullptr, L"Other", 2147483647, nullptr));
  // The section and file arguments don't separate keys: this call replaces the -42 written under
  // "s", and the file ends with a single Level line.
  ASSERT_TRUE(QvWritePrivateProfileInt(nullptr, L"Level", 9, nullptr));
  EXPECT_EQ(QvGetPrivateProfileInt(nullptr, L"Level", 0, nullptr), 9);
  EXPECT_EQ(QvGetPrivateProfileInt(L"ignored", L"Other", 0, L"ignored"), 2147483647);
  EXPECT_EQ(ReadAll(QvPreferenceFilePath()), "Level=9\nOther=2147483647\n");
  // Keys that cannot be stored are absent; values that are no numbers give the default.
  EXPECT_FALSE(QvWritePrivateProfileInt(nullptr, L"a=b", 1, nullptr));
  // The file keeps one key=value entry per line, so a key with a line break or an equals sign
  // could not be read back.
  EXPECT_FALSE(QvWritePrivateProfileInt(nullptr, L"line\nbreak", 1, nullptr));
  EXPECT_EQ(QvGetPrivateProfileInt(nullptr, L"a=b", 5, nullptr), 5);
  // 99999999999 is beyond the int range; it yields the default instead of a cut-off number, just
  // as the text value does.
  t.Write("quova/engine-preferences.conf", "Text=abc\nBig=99999999999\n");
  EXPECT_EQ(QvGetPrivateProfileInt(nullptr, L"Text", 3, nullptr), 3);
  EXPECT_EQ(QvGetPrivateProfileInt(nullptr, L"Big", 4, nullptr), 4);
  unsetenv("XDG_CONFIG_HOME");
}

TEST(QvSharedLibraries, LoadsLooksUpAndFrees) {
  void* z = QvLoadAppLibrary(L"libz.so.1");
  ASSERT_NE(z, nullptr);
  EXPECT_NE(QvGetProcAddress(z, "zlibVersion"), nullptr);
  // An unknown symbol gives null and leaves the library usable, so it can still be freed.
  EXPECT_EQ(QvGetProcAddress(z, "no_such_symbol_here"), nullptr);
  EXPECT_TRUE(QvFreeLibrary(z));
  EXPECT_EQ(QvLoadAppLibrary(L"/nonexistent/libnothing.so"), nullptr);
  EXPECT_EQ(QvGetRegistryValue(L"any", L"key", 12), 12);
}

TEST(QvSystemVersion, FromUname) {
  _OSVERSIONINFO info{};
  // The caller states the structure's size first, and the call refuses any that doesn't match: 276
  // fails, while 532, the actual size, works.
  info.dwOSVersionInfoSize = 276;
  EXPECT_FALSE(GetVersionEx(&info));
  info.dwOSVersionInfoSize = 532;
  ASSERT_EQ(sizeof(_OSVERSIONINFO), 532u);
  ASSERT_TRUE(GetVersionEx(&info));
  std::string release = qvtest::Output("python3 -c 'import platform; print(platform.release())'");
  // Cuts the release at its second dot, so that "6.8.0" would be compared as "6.8".
  EXPECT_EQ(std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion),
            release.substr(0, release.find('.', release.find('.') + 1)));
}

TEST(QvPrivateTempFolder, IsPrivate) {
  std::string d = QvMakePrivateTempFolder("qvh4-");
  ASSERT_FALSE(d.empty());
  struct stat st;
  // lstat doesn't follow links, so a symbolic link to a folder would fail the directory check.
  ASSERT_EQ(lstat(d.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask keeps the permission bits: the owner has full access, group and others none.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  rmdir(d.c_str());
}

TEST(QvUUIDValues, StoredByteOrderTextAndComparison) {
  // Every byte is different, so any wrong swap shows up in the fields or the text.
  const uint8_t standard[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  QvUUID u;
  EXPECT_TRUE(u.IsNil());
  u.SetFromStandardBytes(standard);
  // The first three fields are read with the high byte first, so bytes 00 11 22 33 become
  // 0x00112233.
  EXPECT_EQ(u.Get().Data1, 0x00112233u);
  EXPECT_EQ(u.Get().Data2, 0x4455u);
  EXPECT_EQ(u.Get().Data3, 0x6677u);
  char buf[37];
  // The text has 36 characters and needs a 37th place for the terminator; a smaller buffer gives
  // null.
  EXPECT_EQ(u.ToString(buf, 36), nullptr);
  ASSERT_EQ(u.ToString(buf, 37), buf);
  // The text follows the bytes as stored. On a little-endian machine 0x00112233 lies in memory as
  // 33 22 11 00, hence the first group, while the last eight bytes keep their order.
  EXPECT_STREQ(buf, "33221100-5544-7766-8899-aabbccddeeff");
  QvUUID::UUID a = QvUUID::NilUUID, b = QvUUID::NilUUID;
  EXPECT_EQ(u.Compare(a, b), 0);
  reinterpret_cast<uint8_t*>(&a)[0] = 1;
  reinterpret_cast<uint8_t*>(&b)[0] = 2;
  EXPECT_EQ(u.Compare(a, b), -1);
  EXPECT_EQ(u.Compare(b, a), 1);
  QvUUID::UUID one = QvUUID::NilUUID, big = QvUUID::NilUUID;
  one.Data1 = 1;
  big.Data1 = 256;
  // On a little-endian machine 1 is stored as 01 00 00 00 and 256 as 00 01 00 00, so the first
  // byte already makes 1 the greater.
  EXPECT_EQ(u.Compare(one, big), 1);  // stored bytes, not numeric order
  u.SetNil();
  EXPECT_TRUE(u.IsNil());
}

TEST(QvUUIDValues, NewIdentifiersAreRandomVersionFour) {
  // A set drops duplicates, so 64 entries at the end mean that all identifiers differ.
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    QvUUID u;
    ASSERT_TRUE(u.New());
    EXPECT_FALSE(u.IsNil());
    // The top four bits of Data3 carry the version, 4 for random, and the top two bits of Data4[0]
    // the variant, binary 10.
    EXPECT_EQ(u.Get().Data3 >> 12, 4);
    EXPECT_EQ(u.Get().Data4[0] >> 6, 2);
    char buf[37];
    seen.insert(u.ToString(buf, sizeof buf));
  }
  EXPECT_EQ(seen.size(), 64u);
  // python3 reads the text back: swapping its first three groups (bytes_le) gives the standard bytes.
  const uint8_t standard[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  QvUUID u;
  u.SetFromStandardBytes(standard);
  char buf[37];
  u.ToString(buf, sizeof buf);
  // An independent reader undoes the swap of the first three groups and must arrive at the bytes
  // the value was set from.
  EXPECT_EQ(qvtest::Output(std::string("python3 -c 'import uuid,sys; print(uuid.UUID(sys.argv[1]).bytes_le.hex())' ") + buf),
            "00112233445566778899aabbccddeeff");
}

TEST(QvUUIDValues, TextAsEngineString) {
  QvUUID u;
  QvString text = u.ToString();
  EXPECT_TRUE(text == L"00000000-0000-0000-0000-000000000000");
  QvString msg;
  // The engine's error code is turned into the system's own message text.
  EXPECT_TRUE(QvGetSystemErrorMessage(kQvErrorAccessDenied, msg));
  EXPECT_TRUE(msg == L"Permission denied");
  void* z = QvLoadLibrary(FidString(L"libz.so.1"), kLoadLibDefault);
  ASSERT_NE(z, nullptr);
  EXPECT_TRUE(QvFreeLibrary(z));
}
