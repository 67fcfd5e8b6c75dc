// The formatting context; the locale object is created lazily under a mutex so that a shared
// QvLocale may be read by several threads.
#include "QvLib/QvLocale.h"

#include <utility>

namespace QvLib {

QvLocale::QvLocale() = default;

QvLocale::QvLocale(int categoryMask, const char* name, unsigned short languageId)
    : mask_(categoryMask), name_(name ? name : ""), language_(languageId) {}

QvLocale::QvLocale(const QvLocale& other) : mask_(other.mask_), name_(other.name_), language_(other.language_) {}

QvLocale& QvLocale::operator=(const QvLocale& other) {
  if (this == &other) return *this;
  Free();
  mask_ = other.mask_;
  name_ = other.name_;
  language_ = other.language_;
  return *this;
}

QvLocale::~QvLocale() { Free(); }

void QvLocale::Swap(QvLocale& other) {
  if (this == &other) return;
  std::swap(mask_, other.mask_);
  name_.swap(other.name_);
  std::swap(locale_, other.locale_);
  std::swap(language_, other.language_);
}

void QvLocale::Free() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (locale_ != nullptr) freelocale(locale_);
  locale_ = nullptr;
}

locale_t QvLocale::GetCrtLocale() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (locale_ == nullptr) locale_ = newlocale(mask_, name_.c_str(), static_cast<locale_t>(nullptr));
  return locale_;
}

void QvLocale::SetCrtLocale(int categoryMask, const char* name) {
  Free();
  mask_ = categoryMask;
  name_ = name ? name : "";
}

}  // namespace QvLib
