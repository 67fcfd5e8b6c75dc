// Text in byte buffers, with a fixed byte layout: a wide string as 32-bit characters and a wide NUL, a
// narrow string as its bytes and a NUL, a string list as a wide multi-string (each string with its
// wide NUL, then one more). A getter succeeds only when the used length matches the stored form
// exactly, so a damaged or foreign block is refused rather than read past its end.
//
// These are free functions over QvBuffer's public interface (QvBuffer itself keeps bytes and numbers).
#pragma once

#include <string>
#include <vector>

#include "QvLib/FidString.h"
#include "QvLib/QvBuffer.h"
#include "QvLib/QvString.h"

namespace QvLib {

bool QvBufferSetFromQvString(QvBuffer& b, const QvString& s);
bool QvBufferSetFromFidString(QvBuffer& b, const FidString& s);
bool QvBufferSetFromStdWString(QvBuffer& b, const std::wstring& s);
bool QvBufferSetFromStdString(QvBuffer& b, const std::string& s);
bool QvBufferSetFromQvStringVector(QvBuffer& b, const std::vector<QvString>& v);
bool QvBufferSetFromFidStringVector(QvBuffer& b, const std::vector<FidString>& v);

bool QvBufferGetQvString(const QvBuffer& b, QvString& out);
bool QvBufferGetFidString(const QvBuffer& b, FidString& out);
bool QvBufferGetStdWString(const QvBuffer& b, std::wstring& out);
bool QvBufferGetStdString(const QvBuffer& b, std::string& out);
bool QvBufferGetQvStringOrDefault(const QvBuffer& b, QvString& out, const QvString& def);
bool QvBufferGetQvStringOrDefault(const QvBuffer& b, QvString& out, const wchar_t* def);
bool QvBufferGetFidStringOrDefaultValue(const QvBuffer& b, FidString& out, const FidString& def);
bool QvBufferGetFidStringOrDefaultValue(const QvBuffer& b, FidString& out, const wchar_t* def);
bool QvBufferGetQvStringVector(const QvBuffer& b, std::vector<QvString>& out);
bool QvBufferGetFidStringVector(const QvBuffer& b, std::vector<FidString>& out);

// Expands %NAME% references of the wide text in the buffer; unchanged when nothing can be expanded.
void QvBufferExpandAnyEnvironmentStrings(QvBuffer& b);
// A list of NUL-ended narrow strings ended by an empty one (a leading NUL skipped) stored as a wide
// multi-string; true when it held at least one string.
bool QvBufferConvertFilterList(QvBuffer& b, const char* list);

}  // namespace QvLib
