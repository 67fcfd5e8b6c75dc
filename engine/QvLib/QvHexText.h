// Bytes as hexadecimal text and back: two characters a byte, high nibble first, written in upper case
// and read in either case. The checksum form appends one more byte, the sum of the data bytes modulo
// 256. Bad hex text is a false answer with error 100 (not hex) or 101 (checksum mismatch).
#pragma once

#include "QvLib/QvBuffer.h"
#include "QvLib/QvError.h"
#include "QvLib/QvString.h"

namespace QvLib {

void bin_to_string(QvString& out, const unsigned char* data, unsigned int n);
bool string_to_bin(const wchar_t* text, unsigned char* out, unsigned int n);
QvString QvBinaryToHexString(const void* data, unsigned int n);
QvString QvBinaryToCheckSumHexString(const void* data, unsigned int n);
bool QvHexStringToBinary(QvBuffer& out, const QvString& text, QvErrorInfo* error);
bool QvCheckSumHexStringToBinary(QvBuffer& out, const QvString& text, QvErrorInfo* error);
bool QvValidateHexString(const QvString& text);

}  // namespace QvLib
