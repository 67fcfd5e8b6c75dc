// The Win32 time functions on this platform, built on QvTimeStamp so that they share its ranges,
// its even-second rounding and its exceptions (which pass through to the caller), plus helpers between
// FILETIME, time_t and struct tm, and the UTF-16 helpers of the disk-image names.
#pragma once

#include <ctime>
#include <string>

#include "QvLib/QvWinTime.h"

_FILETIME INSTANT64toFILETIME(long long instant);
void INSTANT64toFILETIME(long long instant, _FILETIME* out);
long long TIMETtoINSTANT64(long t);
long INSTANT64toTIMET(long long instant);
long long FILETIMEtoINSTANT64(const _FILETIME* ft);
void TMtoSYSTEMTIME(const struct tm* in, _SYSTEMTIME* out);
void SYSTEMTIMEtoTM(const _SYSTEMTIME* in, struct tm* out);
bool FILETIMEtoTM(const _FILETIME* ft, struct tm* out);

bool FileTimeToSystemTime(const _FILETIME* ft, _SYSTEMTIME* st);
bool SystemTimeToFileTime(const _SYSTEMTIME* st, _FILETIME* ft);
void GetSystemTimeAsFileTime(_FILETIME* ft);
void GetLocalTime(_SYSTEMTIME* st);
void GetSystemTime(_SYSTEMTIME* st);
bool FileTimeToLocalFileTime(const _FILETIME* in, _FILETIME* out);
bool LocalFileTimeToFileTime(const _FILETIME* in, _FILETIME* out);
bool FileTimeToDosDateTime(const _FILETIME* ft, unsigned short* date, unsigned short* time);
bool DosDateTimeToFileTime(unsigned short date, unsigned short time, _FILETIME* ft);

namespace QvLib {

bool QvFileTimeToSystemTime(const _FILETIME* ft, _SYSTEMTIME* st);
bool QvSystemTimeToFileTime(const _SYSTEMTIME* st, _FILETIME* ft);
inline void QvGetLocalTime(_SYSTEMTIME* st) { ::GetLocalTime(st); }
inline void QvGetSystemTime(_SYSTEMTIME* st) { ::GetSystemTime(st); }
inline bool QvDosDateTimeToFileTime(unsigned short d, unsigned short t, _FILETIME* ft) {
  return ::DosDateTimeToFileTime(d, t, ft);
}
inline bool QvFileTimeToDosDateTime(const _FILETIME* ft, unsigned short* d, unsigned short* t) {
  return ::FileTimeToDosDateTime(ft, d, t);
}

wchar_t QvSurrogateToUtf32(char16_t high, char16_t low);
int QvUtf16charToWchar(char16_t first, char16_t second, wchar_t& out);
std::wstring QvU16stringToWstring(const std::u16string& s);

}  // namespace QvLib
