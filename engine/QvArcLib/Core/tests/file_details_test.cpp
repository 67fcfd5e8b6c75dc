// Member details: presence flags, reset and copies.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "QvArcLib/Core/QvFileDetails.h"

using QvArcLib::QvFileDetails;

namespace {

// Turns the outcome of a read into a number: the code of a QvFatalError, or -1 when nothing was
// thrown. An exception of another type passes through and fails the test.
int CodeOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const QvLib::QvFatalError& e) {
    return e.GetID();
  }
  return -1;
}

}  // namespace

TEST(FileDetails, AbsentFieldsThrowCodeThree) {
  QvFileDetails d;
  // Each reader is a closure over the same empty record. Calling them one by one lets every getter
  // be checked although each call throws, and the index printed on failure tells which one it was.
  const std::vector<std::function<void()>> readers = {
      [&] { d.Filename(); },         [&] { d.TimeStamp(); },          [&] { d.CreationTimeStamp(); },
      [&] { d.Offset(); },           [&] { d.Overhead(); },           [&] { d.UncompressedSize(); },
      [&] { d.CompressedSize(); },   [&] { d.ReferenceCount(); },     [&] { d.ReferentIndex(); },
      [&] { d.FileAttributes(); },   [&] { d.CompressionMethod(); },  [&] { d.EncryptionMethod(); },
      [&] { d.Crc32(); },            [&] { d.Comment(); },            [&] { d.InternalAttributes(); },
      [&] { d.VersionMadeBy(); },    [&] { d.HostMadeBy(); },         [&] { d.VersionNeeded(); },
      [&] { d.HostNeeded(); }};
  for (size_t i = 0; i < readers.size(); ++i) EXPECT_EQ(CodeOf(readers[i]), 3) << i;
}

TEST(FileDetails, SettersMarkPresenceAndUnsetClearsIt) {
  QvFileDetails d;
  // Zero, like the empty name below, is a real value. Presence is kept apart from the value, so a
  // getter must not take 0 or an empty string for absent.
  d.SetUncompressedSize(0);
  EXPECT_TRUE(d.HasUncompressedSize());
  EXPECT_EQ(d.UncompressedSize(), 0);
  d.SetFilename(QvLib::FidString(L""));
  EXPECT_TRUE(d.HasFilename());
  EXPECT_TRUE(d.Filename().IsEmpty());
  d.SetReferenceCount(5);
  EXPECT_EQ(d.ReferenceCount(), 5);
  // After this the 5 can no longer be read: the getter throws code 3, as it does for a field that
  // was never set.
  d.UnsetReferenceCount();
  EXPECT_FALSE(d.HasReferenceCount());
  EXPECT_EQ(CodeOf([&] { d.ReferenceCount(); }), 3);
  d.SetCrc32(0xCAFEBABEu);
  EXPECT_EQ(d.Crc32(), 0xCAFEBABEu);
  d.SetCompressionMethod(QvArcLib::kQvMethodLzma2);
  EXPECT_EQ(d.CompressionMethod(), QvArcLib::kQvMethodLzma2);
}

TEST(FileDetails, ResetAndCopiesKeepTheFlags) {
  QvFileDetails d;
  d.SetUncompressedSize(10);
  d.SetHostMadeBy(QvArcLib::kQvHostUnix);
  d.SetInternalAttributes(QvArcLib::kQvInternalText);
  d.volumeLabel = true;
  // The copy takes the set fields, the absent ones and the plain volumeLabel member, which has no
  // presence flag.
  QvFileDetails copy = d;
  EXPECT_EQ(copy.UncompressedSize(), 10);
  EXPECT_EQ(CodeOf([&] { copy.Comment(); }), 3);
  EXPECT_TRUE(copy.volumeLabel);
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wself-assign-overloaded"
#endif
  copy = copy;  // self-assignment changes nothing
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  // Read after the self-assignment, so it fails if the assignment cleared the record before
  // copying from it.
  EXPECT_EQ(copy.HostMadeBy(), QvArcLib::kQvHostUnix);
  // Reset touches d alone. The copy made earlier keeps its values, which the swap below needs.
  d.Reset();
  EXPECT_FALSE(d.HasUncompressedSize());
  EXPECT_FALSE(d.HasHostMadeBy());
  EXPECT_FALSE(d.volumeLabel);
  // The initial values come back (read through a copy with the flags set by Swap of a fresh record).
  QvFileDetails fresh;
  // Swap exchanges values and flags together: fresh receives the 10, and copy is left with the
  // empty state fresh had.
  fresh.Swap(copy);
  EXPECT_EQ(fresh.UncompressedSize(), 10);
  EXPECT_FALSE(copy.HasUncompressedSize());
}
