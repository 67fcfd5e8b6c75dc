// QvLocale: the formatting context of messages, string formatting and time stamps: a mask of C-runtime
// locale categories, a locale name and a language id. The C-runtime locale object is made on first use
// (newlocale of the mask's categories from the name) and owned by this object; copies make their own.
#pragma once

#include <locale.h>

#include <mutex>
#include <string>

namespace QvLib {

class QvLocale {
 public:
  QvLocale();
  QvLocale(int categoryMask, const char* name, unsigned short languageId);
  QvLocale(const QvLocale& other);
  QvLocale& operator=(const QvLocale& other);
  ~QvLocale();
  void Swap(QvLocale& other);

  // The locale object, made on first use; null when it cannot be made (the next call tries again).
  locale_t GetCrtLocale() const;
  void SetCrtLocale(int categoryMask, const char* name);

  int CategoryMask() const { return mask_; }
  const std::string& Name() const { return name_; }  // UTF-8
  unsigned short LanguageId() const { return language_; }

 private:
  void Free();

  int mask_ = 0;
  std::string name_;
  mutable locale_t locale_ = nullptr;
  unsigned short language_ = 4105;
  mutable std::mutex mutex_;
};

}  // namespace QvLib
