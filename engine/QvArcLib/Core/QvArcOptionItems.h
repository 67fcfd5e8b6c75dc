// The entries that option objects hold in their lists: filespecs to add or delete, names to extract,
// rename pairs, and the split settings of an add. QvAddSplitOptions is checked against its format's
// capabilities like the option objects are (QvLib::QvFatalError 1 when refused).
#pragma once

#include <memory>

#include "QvArcLib/Core/QvArcTypes.h"
#include "QvLib/FidString.h"

namespace QvArcLib {

class QvArcSupportInfo;

struct QvArcFilespec {
  QvLib::FidString fullPath;    // a file, folder or "*"/"?" pattern
  QvLib::FidString secondPath;  // handed to the format with the full path; the object interface leaves it empty
  QvLib::FidString basePath;    // stored paths are taken relative to it under some store-path options
  QvStorePathOption storePathOption = QvStorePathOption(0);
  bool recurse = false;

  QvArcFilespec() = default;
  QvArcFilespec(const QvLib::FidString& full, const QvLib::FidString& second, const QvLib::FidString& base,
                QvStorePathOption option, bool recurse);
  void Reset();
  void Swap(QvArcFilespec& other);
  // True when only the full path is given (what a format without filespec options accepts).
  bool IsPlain() const;
};

struct QvExtractFile {
  QvLib::FidString name;  // a member name or a pattern
  int stripCount = 0;     // leading characters of the stored path to drop
  bool wildcard = false;  // the name holds "*" or "?"

  QvExtractFile() = default;
  QvExtractFile(const QvLib::FidString& name, int stripCount);
};

struct QvRenameItem {
  QvLib::FidString oldName;
  QvLib::FidString newName;
  QvRenameItem() = default;
  QvRenameItem(const QvLib::FidString& o, const QvLib::FidString& n) : oldName(o), newName(n) {}
};

class QvAddSplitOptions {
 public:
  // Throws QvFatalError 1 unless the capability object grants SupportsAddSplitOptions.
  explicit QvAddSplitOptions(const std::shared_ptr<QvArcSupportInfo>& support);
  QvAddSplitOptions(const QvAddSplitOptions& other);
  QvAddSplitOptions& operator=(const QvAddSplitOptions& other);  // copies without a check
  void Swap(QvAddSplitOptions& other);
  void Reset();

  bool SplitOn() const { return split_on_; }
  long long SplitSize() const { return split_size_; }
  void SetSplitOn(bool on);
  void SetSplitSize(long long size);

 private:
  void Check() const;
  bool split_on_ = false;
  long long split_size_ = 0;
  std::shared_ptr<QvArcSupportInfo> support_;
};

}  // namespace QvArcLib
