// Conversions between the engine's value types and those of the object interface: engine strings and
// file names to and from UTF-8, time stamps to and from QvDate (read as local wall-clock time, to the
// millisecond, truncated), and file lists to vectors of names. A missing value (nullopt) becomes a
// null engine string or an unset time stamp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "QvLib/FidList.h"
#include "QvLib/FidString.h"
#include "QvLib/QvString.h"
#include "QvLib/QvTimeStamp.h"
#include "qvengine/QvDate.h"

namespace QvWrappers {

std::string StringWithQvString(const QvLib::QvString& s);
std::string StringWithFidString(const QvLib::FidString& s);
QvLib::QvString QvStringOf(const std::string& utf8);
QvLib::QvString QvStringOf(const std::optional<std::string>& utf8);  // nullopt: null string
QvLib::FidString FidStringOf(const std::string& utf8);
QvLib::FidString FidStringOf(const std::optional<std::string>& utf8);  // nullopt: null name

// The time stamp's fields read as local time; nullopt when it is unset or not a valid date.
std::optional<QvDate> DateWithQvTimeStamp(const QvLib::QvTimeStamp& t);
// The date's local-time fields with whole milliseconds (the fraction truncated toward zero).
QvLib::QvTimeStamp QvTimeStampOf(const QvDate& date);
QvLib::QvTimeStamp QvTimeStampOf(const std::optional<QvDate>& date);  // nullopt: unset
int MilliSeconds(const QvDate& date);

// The names of the list from its beginning, in list order (the list's cursor is moved).
std::vector<std::string> ArrayWithFidList(QvLib::FidList& list);

// The extension of the last path component (after its last "."), or "".
std::string PathExtension(const std::string& path);
// The path without its last component ("" for a bare name, "/" for a name at the root).
std::string DeletingLastPathComponent(const std::string& path);

}  // namespace QvWrappers
