// QvMsg: a user message as a message id, a library id and an ordered list of typed parameters. The text
// is made only when the message is shown: Render takes the template of the id from the archive
// library's message table and replaces "%1%", "%2%", ... (every occurrence, in parameter order) by the
// parameters formatted for a locale. A message without a template renders "?". A message owns its
// parameters; copies copy them.
#pragma once

#include <memory>
#include <vector>

#include "QvLib/QvLocale.h"
#include "QvLib/QvString.h"
#include "QvLib/QvTimeStamp.h"

namespace QvLib {

enum LibraryID : int32_t { kLibraryLocal = 0, kLibraryArchive = 3 };

class QvParam {
 public:
  virtual ~QvParam() = default;
  virtual QvString Render(const QvLocale& locale) const = 0;
  virtual QvParam* MakeCopy() const = 0;
};

// A number rendered through a printf format (the engine's dialect) in the locale.
template <class T>
class QvParamNumberWithFormat : public QvParam {
 public:
  QvParamNumberWithFormat(T value, const wchar_t* format, const wchar_t* defaultFormat)
      : value_(value), format_(format ? format : defaultFormat) {}
  QvString Render(const QvLocale& locale) const override {
    QvString s;
    s.Sprintf(locale, format_.Ucode(), value_);
    return s;
  }
  QvParam* MakeCopy() const override { return new QvParamNumberWithFormat(*this); }
  T Value() const { return value_; }

 private:
  T value_;
  QvString format_;
};

// Values pass through varargs promoted: short and wchar_t as int.
using QvParamCharWithFormat = QvParamNumberWithFormat<wchar_t>;
using QvParamShortWithFormat = QvParamNumberWithFormat<short>;
using QvParamUnsignedShortWithFormat = QvParamNumberWithFormat<unsigned short>;
using QvParamIntWithFormat = QvParamNumberWithFormat<int>;
using QvParamUnsignedIntWithFormat = QvParamNumberWithFormat<unsigned int>;
using QvParamLongWithFormat = QvParamNumberWithFormat<long>;
using QvParamUnsignedLongWithFormat = QvParamNumberWithFormat<unsigned long>;
using QvParamInt64WithFormat = QvParamNumberWithFormat<long long>;
using QvParamUnsignedInt64WithFormat = QvParamNumberWithFormat<unsigned long long>;

class QvParamString : public QvParam {
 public:
  explicit QvParamString(const wchar_t* text) : text_(text) {}
  QvString Render(const QvLocale&) const override { return text_; }
  QvParam* MakeCopy() const override { return new QvParamString(*this); }

 private:
  QvString text_;
};

class QvParamTimeStamp : public QvParam {
 public:
  QvParamTimeStamp(const QvTimeStamp& t, int blanks, unsigned int dateFlags, unsigned int timeFlags)
      : time_(t), blanks_(blanks), date_flags_(dateFlags), time_flags_(timeFlags) {}
  QvString Render(const QvLocale& locale) const override;
  QvParam* MakeCopy() const override { return new QvParamTimeStamp(*this); }

 private:
  QvTimeStamp time_;
  int blanks_;
  unsigned int date_flags_, time_flags_;
};

class QvParamDate : public QvParam {
 public:
  QvParamDate(const QvTimeStamp& t, unsigned int flags) : time_(t), flags_(flags) {}
  QvString Render(const QvLocale& locale) const override;
  QvParam* MakeCopy() const override { return new QvParamDate(*this); }

 private:
  QvTimeStamp time_;
  unsigned int flags_;
};

class QvParamTime : public QvParam {
 public:
  QvParamTime(const QvTimeStamp& t, unsigned int flags) : time_(t), flags_(flags) {}
  QvString Render(const QvLocale& locale) const override;
  QvParam* MakeCopy() const override { return new QvParamTime(*this); }

 private:
  QvTimeStamp time_;
  unsigned int flags_;
};

class QvMsg {
 public:
  QvMsg() = default;
  QvMsg(int id, LibraryID library) : id(id), library(library) {}
  QvMsg(int id, LibraryID library, const wchar_t* text);
  QvMsg(int id, LibraryID library, short value, const wchar_t* format);
  QvMsg(int id, LibraryID library, unsigned short value, const wchar_t* format);
  QvMsg(int id, LibraryID library, int value, const wchar_t* format);
  QvMsg(int id, LibraryID library, unsigned int value, const wchar_t* format);
  QvMsg(int id, LibraryID library, long long value, const wchar_t* format);
  QvMsg(int id, LibraryID library, unsigned long long value, const wchar_t* format);
  QvMsg(const QvMsg& other);
  QvMsg& operator=(const QvMsg& other);
  ~QvMsg() = default;
  void Swap(QvMsg& other);

  void AddStringParameter(const wchar_t* text);
  void AddChar(wchar_t v) { AddCharWithFormat(v, nullptr); }
  void AddShort(short v) { AddShortWithFormat(v, nullptr); }
  void AddUnsignedShort(unsigned short v) { AddUnsignedShortWithFormat(v, nullptr); }
  void AddInt(int v) { AddIntWithFormat(v, nullptr); }
  void AddUnsignedInt(unsigned int v) { AddUnsignedIntWithFormat(v, nullptr); }
  void AddLong(long v) { AddLongWithFormat(v, nullptr); }
  void AddUnsignedLong(unsigned long v) { AddUnsignedLongWithFormat(v, nullptr); }
  void AddInt64(long long v) { AddInt64WithFormat(v, nullptr); }
  void AddUnsignedInt64(unsigned long long v) { AddUnsignedInt64WithFormat(v, nullptr); }
  void AddCharWithFormat(wchar_t v, const wchar_t* format);
  void AddShortWithFormat(short v, const wchar_t* format);
  void AddUnsignedShortWithFormat(unsigned short v, const wchar_t* format);
  void AddIntWithFormat(int v, const wchar_t* format);
  void AddUnsignedIntWithFormat(unsigned int v, const wchar_t* format);
  void AddLongWithFormat(long v, const wchar_t* format);
  void AddUnsignedLongWithFormat(unsigned long v, const wchar_t* format);
  void AddInt64WithFormat(long long v, const wchar_t* format);
  void AddUnsignedInt64WithFormat(unsigned long long v, const wchar_t* format);
  void AddTimeStamp(const QvTimeStamp& t, int blanks, unsigned int dateFlags, unsigned int timeFlags);
  void AddDate(const QvTimeStamp& t, unsigned int flags);
  void AddTime(const QvTimeStamp& t, unsigned int flags);
  // Takes the parameter over (it is freed if it cannot be added).
  void AddParameter(QvParam* p) { AddParameterOrDelete(p); }
  void AddParameterOrDelete(QvParam* p);
  void CleanUpParameters() { params_.clear(); }
  size_t ParameterCount() const { return params_.size(); }
  const QvParam* Parameter(size_t i) const { return params_[i].get(); }

  QvString Render() const;
  QvString Render(const QvLocale& locale) const;
  QvString RenderWithoutResources() const { return Render(); }
  QvString RenderWithoutResources(const QvLocale& locale) const { return Render(locale); }
  QvString RenderHelper(const QvLocale& locale, QvString& templ) const;

  int id = -1;
  LibraryID library = kLibraryLocal;

 private:
  std::vector<std::unique_ptr<QvParam>> params_;
};

}  // namespace QvLib
