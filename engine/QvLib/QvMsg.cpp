// Messages: building the parameter list and rendering a template by replacing "%1%", "%2%", ... in
// parameter order; each pass sees the text the earlier passes put in.
#include "QvLib/QvMsg.h"

#include <string>

#include "QvLib/QvArcLibString.h"

namespace QvLib {

QvString QvParamTimeStamp::Render(const QvLocale& locale) const {
  QvString s;
  time_.FormatTimeStamp(locale, s, static_cast<unsigned long>(blanks_ < 0 ? 0 : blanks_), date_flags_, time_flags_);
  return s;
}

QvString QvParamDate::Render(const QvLocale& locale) const {
  QvString s;
  time_.FormatDate(locale, s, flags_);
  return s;
}

QvString QvParamTime::Render(const QvLocale& locale) const {
  QvString s;
  time_.FormatTime(locale, s, flags_);
  return s;
}

QvMsg::QvMsg(int id_, LibraryID library_, const wchar_t* text) : id(id_), library(library_) {
  AddStringParameter(text);
}
QvMsg::QvMsg(int id_, LibraryID library_, short v, const wchar_t* format) : id(id_), library(library_) {
  AddShortWithFormat(v, format);
}
QvMsg::QvMsg(int id_, LibraryID library_, unsigned short v, const wchar_t* format) : id(id_), library(library_) {
  AddUnsignedShortWithFormat(v, format);
}
QvMsg::QvMsg(int id_, LibraryID library_, int v, const wchar_t* format) : id(id_), library(library_) {
  AddIntWithFormat(v, format);
}
QvMsg::QvMsg(int id_, LibraryID library_, unsigned int v, const wchar_t* format) : id(id_), library(library_) {
  AddUnsignedIntWithFormat(v, format);
}
QvMsg::QvMsg(int id_, LibraryID library_, long long v, const wchar_t* format) : id(id_), library(library_) {
  AddInt64WithFormat(v, format);
}
QvMsg::QvMsg(int id_, LibraryID library_, unsigned long long v, const wchar_t* format)
    : id(id_), library(library_) {
  AddUnsignedInt64WithFormat(v, format);
}

QvMsg::QvMsg(const QvMsg& other) : id(other.id), library(other.library) {
  params_.reserve(other.params_.size());
  for (const auto& p : other.params_) params_.emplace_back(p->MakeCopy());
}

QvMsg& QvMsg::operator=(const QvMsg& other) {
  if (this == &other) return *this;
  QvMsg copy(other);  // the new list first; the old one goes with the copy
  Swap(copy);
  return *this;
}

void QvMsg::Swap(QvMsg& other) {
  params_.swap(other.params_);
  std::swap(id, other.id);
  std::swap(library, other.library);
}

void QvMsg::AddParameterOrDelete(QvParam* p) {
  std::unique_ptr<QvParam> owned(p);
  params_.push_back(std::move(owned));
}

void QvMsg::AddStringParameter(const wchar_t* text) { AddParameterOrDelete(new QvParamString(text)); }
void QvMsg::AddCharWithFormat(wchar_t v, const wchar_t* f) { AddParameterOrDelete(new QvParamCharWithFormat(v, f, L"%c")); }
void QvMsg::AddShortWithFormat(short v, const wchar_t* f) { AddParameterOrDelete(new QvParamShortWithFormat(v, f, L"%hd")); }
void QvMsg::AddUnsignedShortWithFormat(unsigned short v, const wchar_t* f) {
  AddParameterOrDelete(new QvParamUnsignedShortWithFormat(v, f, L"%hu"));
}
void QvMsg::AddIntWithFormat(int v, const wchar_t* f) { AddParameterOrDelete(new QvParamIntWithFormat(v, f, L"%d")); }
void QvMsg::AddUnsignedIntWithFormat(unsigned int v, const wchar_t* f) {
  AddParameterOrDelete(new QvParamUnsignedIntWithFormat(v, f, L"%u"));
}
void QvMsg::AddLongWithFormat(long v, const wchar_t* f) { AddParameterOrDelete(new QvParamLongWithFormat(v, f, L"%ld")); }
void QvMsg::AddUnsignedLongWithFormat(unsigned long v, const wchar_t* f) {
  AddParameterOrDelete(new QvParamUnsignedLongWithFormat(v, f, L"%lu"));
}
void QvMsg::AddInt64WithFormat(long long v, const wchar_t* f) {
  AddParameterOrDelete(new QvParamInt64WithFormat(v, f, L"%lld"));
}
void QvMsg::AddUnsignedInt64WithFormat(unsigned long long v, const wchar_t* f) {
  AddParameterOrDelete(new QvParamUnsignedInt64WithFormat(v, f, L"%llu"));
}
void QvMsg::AddTimeStamp(const QvTimeStamp& t, int blanks, unsigned int dateFlags, unsigned int timeFlags) {
  AddParameterOrDelete(new QvParamTimeStamp(t, blanks, dateFlags, timeFlags));
}
void QvMsg::AddDate(const QvTimeStamp& t, unsigned int flags) { AddParameterOrDelete(new QvParamDate(t, flags)); }
void QvMsg::AddTime(const QvTimeStamp& t, unsigned int flags) { AddParameterOrDelete(new QvParamTime(t, flags)); }

QvString QvMsg::Render() const { return Render(QvLocale()); }

QvString QvMsg::Render(const QvLocale& locale) const {
  // The template always comes from the archive library's table: the library id is not consulted.
  QvString templ = QvArcLib::QvGetArcLibString(id);
  if (!templ.HasValue()) return QvString(L"?");
  return RenderHelper(locale, templ);
}

QvString QvMsg::RenderHelper(const QvLocale& locale, QvString& templ) const {
  for (size_t i = 0; i < params_.size(); ++i) {
    std::wstring key = L"%" + std::to_wstring(i + 1) + L"%";
    QvString text = params_[i]->Render(locale);
    templ.Change(key.c_str(), static_cast<unsigned long>(key.size()), text.Ucode() ? text.Ucode() : L"",
                 text.Length());
  }
  return templ;
}

}  // namespace QvLib
