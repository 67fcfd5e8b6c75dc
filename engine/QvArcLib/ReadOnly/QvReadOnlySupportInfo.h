// The capability answers of the read-only formats: extraction with its path, overwrite, case, match
// and target options, and nothing else; tar also offers CR/LF conversion.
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

// The format's own names for the same answers.
class QvGzipSupportInfo : public QvReadOnlySupportInfo {};
class QvBzip2SupportInfo : public QvReadOnlySupportInfo {};
class QvXzSupportInfo : public QvReadOnlySupportInfo {};
class QvZSupportInfo : public QvReadOnlySupportInfo {};
class QvTarSupportInfo : public QvReadOnlySupportInfo {
 public:
  QvTarSupportInfo() : QvReadOnlySupportInfo(true) {}
};

}  // namespace QvArcLib
