// The capability answers of the read-only formats: extraction with its path, overwrite, case, match
// and target options, and nothing else; tar also offers CR/LF conversion, 7z and RAR passwords and
// testing.
#pragma once
#include "QvArcLib/Core/QvArcSupportInfo.h"

namespace QvArcLib {

class QvReadOnlySupportInfo : public QvArcSupportInfo {
 public:
  explicit QvReadOnlySupportInfo(bool crlf = false) : crlf_(crlf) {}
  bool SupportsExtractFiles() const override { return true; }
  bool SupportsExtractStripPath() const override { return true; }
  bool SupportsExtractNoPath() const override { return true; }
  bool SupportsExtractOverwriteNone() const override { return true; }
  bool SupportsExtractOverwriteAll() const override { return true; }
  bool SupportsExtractCaseInsensitive() const override { return true; }
  bool SupportsExtractProcessAllFiles() const override { return true; }
  bool SupportsExtractRestoreHRSAttr() const override { return true; }
  bool SupportsExtractMatchEntireFilespec() const override { return true; }
  bool SupportsExtractTarget() const override { return true; }
  bool SupportsExtractCrLfConversion() const override { return crlf_; }

 private:
  bool crlf_;
};

// The multi-member formats read through an outside library (7z, RAR) also take an extraction password
// and test archives, with or without the test option 1.
class QvPasswordTestSupportInfo : public QvReadOnlySupportInfo {
 public:
  bool SupportsExtractPassword() const override { return true; }
  bool SupportsTestArchive() const override { return true; }
  bool SupportsTestArchiveOption(QvTestOption option) const override { return option == 0 || option == 1; }
};

// The format's own names for the same answers.
class QvGzipSupportInfo : public QvReadOnlySupportInfo {};
class QvBzip2SupportInfo : public QvReadOnlySupportInfo {};
class QvXzSupportInfo : public QvReadOnlySupportInfo {};
class QvZSupportInfo : public QvReadOnlySupportInfo {};
class QvTarSupportInfo : public QvReadOnlySupportInfo {
 public:
  QvTarSupportInfo() : QvReadOnlySupportInfo(true) {}
};
class Qv7zSupportInfo : public QvPasswordTestSupportInfo {};
class QvRarSupportInfo : public QvPasswordTestSupportInfo {};

}  // namespace QvArcLib
