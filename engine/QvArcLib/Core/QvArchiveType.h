// The type descriptors the content classifier asks in turn. Each recognises one format, by name or on an
// open file: the byte-signature formats (bzip2, gzip, xz, compress) by their first bytes, Zip, 7z and
// tar by a trial Load(-1, -1) of their registered archive class (a thrown exception means "not this
// format"), disk images by extension and signature. Each answers its QvArcType or 0. Descriptors that
// read an open file seek it to the start before and after.
#pragma once

#include "QvArcLib/Core/QvArcTypes.h"
#include "QvLib/FidString.h"
#include "QvLib/QvFileIO.h"

namespace QvArcLib {

class QvArchiveType {
 public:
  virtual ~QvArchiveType();
  virtual QvArcType GetArchiveType(const QvLib::FidString& name) const = 0;
  virtual QvArcType GetArchiveType(QvLib::QvFileIO& file) const;  // 0
};

// Trial load of the class registered for a type; the open-file form answers 0.
class QvTrialLoadArchiveType : public QvArchiveType {
 public:
  explicit QvTrialLoadArchiveType(QvArcType type) : type_(type) {}
  QvArcType GetArchiveType(const QvLib::FidString& name) const override;
  using QvArchiveType::GetArchiveType;

 private:
  QvArcType type_;
};

class QvZipArchiveType : public QvTrialLoadArchiveType {
 public:
  QvZipArchiveType() : QvTrialLoadArchiveType(kQvArcTypeZip) {}
};

class Qv7zArchiveType : public QvTrialLoadArchiveType {
 public:
  Qv7zArchiveType() : QvTrialLoadArchiveType(kQvArcType7z) {}
};

class QvTarArchiveType : public QvTrialLoadArchiveType {
 public:
  QvTarArchiveType() : QvTrialLoadArchiveType(kQvArcTypeTar) {}
};

// A format known by its first bytes; the name form opens the file and applies the same test.
class QvSignatureArchiveType : public QvArchiveType {
 public:
  QvArcType GetArchiveType(const QvLib::FidString& name) const override;
  QvArcType GetArchiveType(QvLib::QvFileIO& file) const override;

 protected:
  // The first bytes of the file (n of them; fewer when the file is shorter).
  virtual QvArcType Match(const unsigned char* head, unsigned long n) const = 0;
};

class QvBZip2ArchiveType : public QvSignatureArchiveType {  // "BZh"
 protected:
  QvArcType Match(const unsigned char* head, unsigned long n) const override;
};

class QvGZipArchiveType : public QvSignatureArchiveType {  // 1F 8B or 1F 9E
 protected:
  QvArcType Match(const unsigned char* head, unsigned long n) const override;
};

class QvXzArchiveType : public QvSignatureArchiveType {  // FD 37 7A 58 5A 00
 protected:
  QvArcType Match(const unsigned char* head, unsigned long n) const override;
};

class QvZArchiveType : public QvSignatureArchiveType {  // 1F 9D
 protected:
  QvArcType Match(const unsigned char* head, unsigned long n) const override;
};

// VHD (a "conectix\0" footer in the last 512 bytes) and VMDK ("COWD", "KDMV" or a text descriptor),
// by the extensions VHD and VMDK only.
class QvVDiskArchiveType : public QvArchiveType {
 public:
  QvArcType GetArchiveType(const QvLib::FidString& name) const override;
  using QvArchiveType::GetArchiveType;
  // The signature tests on bytes already read (for tests and fuzzing).
  static bool IsVhdFooter(const unsigned char* last512, unsigned long n);
  static bool IsVmdkHead(const unsigned char* head, unsigned long n);
};

}  // namespace QvArcLib
