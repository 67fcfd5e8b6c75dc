// The member-details object of the object interface: a copy of the engine's member record with getters
// that answer an "absent" value where the record has no such field, so nothing here throws on a
// missing field. The name is converted once and cached until it is set again.
#include "qvengine/QvFileDetails.h"

#include <cstdio>

#include "QvArcLib/Core/QvFileDetails.h"
#include "Wrappers/QvConversion.h"
#include "Wrappers/QvFileDetailsAccess.h"

using QvWrappers::StringWithFidString;

// Wraps one heap-allocated engine record and translates its fields between the engine's types and
// standard C++ ones. A getter asks the record whether the field is present before reading it, and
// setters write straight through to the record. The converted name is the one value kept outside
// the record, so whatever changes the record's name must also drop the cache, as setFilename and
// QvFileDetailsAccess::Record do.
QvFileDetails::QvFileDetails() : core_(std::make_unique<QvArcLib::QvFileDetails>()) {}
QvFileDetails::QvFileDetails(const QvFileDetails& other)
    : core_(std::make_unique<QvArcLib::QvFileDetails>(*other.core_)), cached_name_(other.cached_name_) {}
QvFileDetails& QvFileDetails::operator=(const QvFileDetails& other) {
  if (this != &other) {
    *core_ = *other.core_;
    cached_name_ = other.cached_name_;
  }
  return *this;
}
QvFileDetails::~QvFileDetails() = default;

std::unique_ptr<QvFileDetails> QvFileDetails::fileDetails() { return std::make_unique<QvFileDetails>(); }
std::unique_ptr<QvFileDetails> QvEmptyFileDetails() { return QvFileDetails::fileDetails(); }

// The first successful call fills the cache although the method is const. An absent name is not
// cached, so the record is asked again on the next call.
std::string QvFileDetails::filename() const {
  if (cached_name_) return *cached_name_;
  if (!core_->HasFilename()) return std::string();
  cached_name_ = StringWithFidString(core_->Filename());
  return *cached_name_;
}

void QvFileDetails::setFilename(const std::optional<std::string>& name) {
  // Without this reset filename() would go on answering the old text.
  cached_name_.reset();
  core_->SetFilename(QvWrappers::FidStringOf(name));
}

std::optional<QvDate> QvFileDetails::dateModified() const {
  if (!core_->HasTimeStamp()) return std::nullopt;
  return QvWrappers::DateWithQvTimeStamp(core_->TimeStamp());
}

void QvFileDetails::setDateModified(const std::optional<QvDate>& date) {
  core_->SetTimeStamp(QvWrappers::QvTimeStampOf(date));
}

int64_t QvFileDetails::uncompressedSize() const {
  // -1 stands for "not recorded", which keeps it apart from a real size of 0.
  return core_->HasUncompressedSize() ? core_->UncompressedSize() : -1;
}
void QvFileDetails::setUncompressedSize(int64_t size) { core_->SetUncompressedSize(size); }
int64_t QvFileDetails::compressedSize() const { return core_->HasCompressedSize() ? core_->CompressedSize() : -1; }
void QvFileDetails::setCompressedSize(int64_t size) { core_->SetCompressedSize(size); }

std::optional<std::string> QvFileDetails::comment() const {
  if (!core_->HasComment()) return std::nullopt;
  return QvWrappers::StringWithQvString(core_->Comment());
}
void QvFileDetails::setComment(const std::optional<std::string>& comment) {
  // Nullopt leaves the record's present comment in place; an empty string is written like any
  // other text.
  if (comment) core_->SetComment(QvWrappers::QvStringOf(*comment));
}

bool QvFileDetails::encrypted() const {
  if (!core_->HasEncryptionMethod()) return false;
  QvArcLib::QvEncryptionMethod m = core_->EncryptionMethod();
  // "Not set" counts as unencrypted here, while encryptionMethod() passes that value on unchanged.
  return m != QvArcLib::kQvEncryptionNotSet && m != QvArcLib::kQvEncryptionNone;
}
int QvFileDetails::encryptionMethod() const {
  return core_->HasEncryptionMethod() ? core_->EncryptionMethod() : QvArcLib::kQvEncryptionNone;
}
void QvFileDetails::setEncryptionMethod(int method) {
  core_->SetEncryptionMethod(static_cast<QvArcLib::QvEncryptionMethod>(method));
}

bool QvFileDetails::symlink() const { return core_->HasFileAttributes() && core_->FileAttributes().Symlink(); }
bool QvFileDetails::isDirectory() const {
  return core_->HasFileAttributes() && core_->FileAttributes().Directory();
}
void QvFileDetails::setIsDirectory(bool directory) {
  // Starts from the attributes already recorded, so setting the directory flag keeps the others,
  // such as the symlink flag.
  QvLib::QvFileAttributes a = core_->HasFileAttributes() ? core_->FileAttributes() : QvLib::QvFileAttributes();
  a.SetDirectory(directory);
  core_->SetFileAttributes(a);
}

int QvFileDetails::compressionMethod() const {
  return core_->HasCompressionMethod() ? core_->CompressionMethod() : QvArcLib::kQvMethodNone;
}
std::optional<uint32_t> QvFileDetails::crc32() const {
  if (!core_->HasCrc32()) return std::nullopt;
  return core_->Crc32();
}

std::string QvFileDetails::description() const {
  std::string date = "(null)";
  if (auto d = dateModified()) {
    time_t t = std::chrono::system_clock::to_time_t(*d);
    struct tm parts;
    // The text is in the process's local time zone, with the offset added by %z. A date like
    // "2024-01-02 03:04:05 +0100" takes 25 characters, well inside the buffer.
    localtime_r(&t, &parts);
    char buf[64];
    strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S %z", &parts);
    date = buf;
  }
  std::optional<std::string> c = comment();
  char head[64];
  std::snprintf(head, sizeof head, "<QvFileDetailsBase: %p\n", static_cast<const void*>(this));
  // Absent sizes print as -1 and an absent name as nothing, while an absent date or comment prints
  // as "(null)".
  return std::string(head) + "  filename:         " + filename() + "\n  dateModified:     " + date +
         "\n  uncompressedSize: " + std::to_string(uncompressedSize()) +
         "\n  compressedSize:   " + std::to_string(compressedSize()) + "\n  comment:          " +
         (c ? *c : std::string("(null)")) + "\n>\n";
}
