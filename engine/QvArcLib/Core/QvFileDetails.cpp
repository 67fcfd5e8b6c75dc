// Member details: plain fields with one presence flag each; an absent field throws code 3.
#include "QvArcLib/Core/QvFileDetails.h"

#include <utility>

#include "QvLib/QvError.h"

namespace QvArcLib {

// Stores each detail in a plain member and guards it with a flag in has_. Two macros generate the
// getter and setter pairs: a setter stores the value and raises the flag, and a getter goes
// through Need before it returns a copy. Assignment and Reset are both built on Swap, which lists
// the data members by hand.
QvFileDetails::QvFileDetails() = default;
QvFileDetails::QvFileDetails(const QvFileDetails& other) = default;
QvFileDetails::~QvFileDetails() = default;

QvFileDetails& QvFileDetails::operator=(const QvFileDetails& other) {
  if (this != &other) {
    // The copy is made before anything changes, so if copying a string throws, this object keeps
    // its old contents.
    QvFileDetails copy(other);
    Swap(copy);
  }
  return *this;
}

// A new data member must be added here too. The defaulted copy constructor would pick it up, but
// assignment and Reset would silently leave the old value in place.
void QvFileDetails::Swap(QvFileDetails& o) {
  filename_.Swap(o.filename_);
  time_.Swap(o.time_);
  creation_.Swap(o.creation_);
  std::swap(offset_, o.offset_);
  std::swap(overhead_, o.overhead_);
  std::swap(uncompressed_, o.uncompressed_);
  std::swap(compressed_, o.compressed_);
  std::swap(ref_count_, o.ref_count_);
  std::swap(referent_, o.referent_);
  attributes_.Swap(o.attributes_);
  std::swap(comp_method_, o.comp_method_);
  std::swap(enc_method_, o.enc_method_);
  std::swap(crc_, o.crc_);
  comment_.Swap(o.comment_);
  std::swap(volumeLabel, o.volumeLabel);
  std::swap(internal_, o.internal_);
  std::swap(version_made_, o.version_made_);
  std::swap(host_made_, o.host_made_);
  std::swap(version_needed_, o.version_needed_);
  std::swap(host_needed_, o.host_needed_);
  // The flags travel with the values; otherwise a getter could hand out a default as if it had
  // been set.
  for (int i = 0; i < kFieldCount; ++i) std::swap(has_[i], o.has_[i]);
}

void QvFileDetails::Reset() {
  // The fresh object brings the initial values of the class, with every flag false. The old
  // contents move into it and are destroyed on return.
  QvFileDetails fresh;
  Swap(fresh);
}

void QvFileDetails::Need(Field f) const {
  if (!has_[f]) throw QvLib::QvFatalError(kQvArcDetailNotSet);
}

// For class types, passed by const reference; the second macro passes integers and enums by value.
// The member is assigned before the flag is raised, so an assignment that throws does not mark an
// unset field as present.
#define QV_DETAIL(Type, Getter, Member, Flag)       \
  Type QvFileDetails::Getter() const {              \
    Need(Flag);                                     \
    return Member;                                  \
  }                                                 \
  void QvFileDetails::Set##Getter(const Type& v) {  \
    Member = v;                                     \
    has_[Flag] = true;                              \
  }
#define QV_DETAIL_VALUE(Type, Getter, Member, Flag) \
  Type QvFileDetails::Getter() const {              \
    Need(Flag);                                     \
    return Member;                                  \
  }                                                 \
  void QvFileDetails::Set##Getter(Type v) {         \
    Member = v;                                     \
    has_[Flag] = true;                              \
  }

// Each row ties a member to its flag, and the compiler can't notice a wrong pairing: with
// kOverhead in the Offset row, SetOffset would leave HasOffset false and make Overhead readable.
QV_DETAIL(QvLib::FidString, Filename, filename_, kName)
QV_DETAIL(QvLib::QvTimeStamp, TimeStamp, time_, kTime)
QV_DETAIL(QvLib::QvTimeStamp, CreationTimeStamp, creation_, kCreation)
QV_DETAIL_VALUE(unsigned long long, Offset, offset_, kOffset)
QV_DETAIL_VALUE(long long, Overhead, overhead_, kOverhead)
QV_DETAIL_VALUE(long long, UncompressedSize, uncompressed_, kUncompressed)
QV_DETAIL_VALUE(long long, CompressedSize, compressed_, kCompressed)
QV_DETAIL_VALUE(long long, ReferenceCount, ref_count_, kRefCount)
QV_DETAIL_VALUE(long long, ReferentIndex, referent_, kReferent)
QV_DETAIL(QvLib::QvFileAttributes, FileAttributes, attributes_, kAttributes)
QV_DETAIL_VALUE(QvCompressionMethod, CompressionMethod, comp_method_, kCompMethod)
QV_DETAIL_VALUE(QvEncryptionMethod, EncryptionMethod, enc_method_, kEncMethod)
QV_DETAIL_VALUE(uint32_t, Crc32, crc_, kCrc)
QV_DETAIL(QvLib::QvString, Comment, comment_, kComment)
QV_DETAIL_VALUE(QvInternalAttributes, InternalAttributes, internal_, kInternal)
QV_DETAIL_VALUE(uint8_t, VersionMadeBy, version_made_, kVersionMade)
QV_DETAIL_VALUE(QvHostMadeBy, HostMadeBy, host_made_, kHostMade)
QV_DETAIL_VALUE(uint8_t, VersionNeeded, version_needed_, kVersionNeeded)
QV_DETAIL_VALUE(QvHostMadeBy, HostNeeded, host_needed_, kHostNeeded)

#undef QV_DETAIL
#undef QV_DETAIL_VALUE

}  // namespace QvArcLib
