// Filespecs, extract entries and the checked split settings of an add.
#include "QvArcLib/Core/QvArcOptionItems.h"

#include <utility>

#include "QvArcLib/Core/QvArcSupportInfo.h"
#include "QvLib/QvError.h"

namespace QvArcLib {

QvArcFilespec::QvArcFilespec(const QvLib::FidString& full, const QvLib::FidString& second,
                             const QvLib::FidString& base, QvStorePathOption option, bool rec)
    : fullPath(full), secondPath(second), basePath(base), storePathOption(option), recurse(rec) {}

void QvArcFilespec::Reset() {
  fullPath = QvLib::FidString(L"");
  secondPath = QvLib::FidString(L"");
  basePath = QvLib::FidString(L"");
  storePathOption = QvStorePathOption(0);
  recurse = false;
}

void QvArcFilespec::Swap(QvArcFilespec& o) {
  fullPath.Swap(o.fullPath);
  secondPath.Swap(o.secondPath);
  basePath.Swap(o.basePath);
  std::swap(storePathOption, o.storePathOption);
  std::swap(recurse, o.recurse);
}

// A pattern such as "*.txt" with the other four fields at their defaults is plain; setting only
// recurse to true already makes it not plain.
bool QvArcFilespec::IsPlain() const {
  return !secondPath.HasValue() && !basePath.HasValue() && storePathOption == 0 && !recurse;
}

// The flag is computed once here, so changing name later leaves it stale. "*.txt" gives true,
// "a.txt" false. IsInitialized() is asked first so that HasChar() runs only on an initialized
// name.
QvExtractFile::QvExtractFile(const QvLib::FidString& n, int strip)
    : name(n), stripCount(strip), wildcard(n.IsInitialized() && n.HasChar(L"*?")) {}

QvAddSplitOptions::QvAddSplitOptions(const std::shared_ptr<QvArcSupportInfo>& support) : support_(support) {
  Check();
}

// A copy asks the capability object again and can throw, unlike the assignment below.
QvAddSplitOptions::QvAddSplitOptions(const QvAddSplitOptions& other)
    : split_on_(other.split_on_), split_size_(other.split_size_), support_(other.support_) {
  Check();
}

// The capability object comes along, so later setters here are checked against the other object's
// format.
QvAddSplitOptions& QvAddSplitOptions::operator=(const QvAddSplitOptions& other) {
  split_on_ = other.split_on_;
  split_size_ = other.split_size_;
  support_ = other.support_;
  return *this;
}

void QvAddSplitOptions::Swap(QvAddSplitOptions& o) {
  std::swap(split_on_, o.split_on_);
  std::swap(split_size_, o.split_size_);
  support_.swap(o.support_);
}

// The null test comes first because the query dereferences the pointer.
void QvAddSplitOptions::Check() const {
  if (!support_ || !support_->SupportsAddSplitOptions()) throw QvLib::QvFatalError(kQvArcOptionNotSupported);
}

void QvAddSplitOptions::Reset() {
  Check();
  split_on_ = false;
  split_size_ = 0;
}

void QvAddSplitOptions::SetSplitOn(bool on) {
  Check();
  split_on_ = on;
}

// Only the capability is checked; zero and negative sizes are stored as given.
void QvAddSplitOptions::SetSplitSize(long long size) {
  Check();
  split_size_ = size;
}

}  // namespace QvArcLib
