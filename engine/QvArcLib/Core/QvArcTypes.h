// The enumerations every archive format and the object interface share: archive types, the member
// methods a format reports (compression, encryption, host), the option values that operations take,
// and the answer kinds of the callback. All are 32-bit, numbered as stored files and peers expect.
#pragma once

#include <cstdint>

namespace QvArcLib {

// Archive formats. 0 is "not recognised".
enum QvArcType : int32_t {
  kQvArcTypeNone = 0,
  kQvArcType7z = 1,
  kQvArcTypeBzip2 = 2,
  kQvArcTypeCab = 3,
  kQvArcTypeGzip = 4,
  kQvArcTypeIso = 5,
  kQvArcTypeLha = 6,
  kQvArcTypeLz = 7,
  kQvArcTypeRar = 8,
  kQvArcTypeTar = 9,
  kQvArcTypeUu = 10,
  kQvArcTypeVDisk = 11,
  kQvArcTypeXz = 12,
  kQvArcTypeZ = 13,
  kQvArcTypeZip = 14,
};

// The method of a stored member, as formats report it.
enum QvCompressionMethod : int32_t {
  kQvMethodNone = 0,
  kQvMethodOther = 1,
  kQvMethodStored = 2,
  kQvMethodBzip2 = 3,
  kQvMethodDeflate = 4,
  kQvMethodDeflate64 = 5,
  kQvMethodJpeg = 6,
  kQvMethodLzma = 7,
  kQvMethodPpmd = 8,
  kQvMethodWavPack = 9,
  kQvMethodShrunk = 10,
  kQvMethodReduced1 = 11,
  kQvMethodReduced2 = 12,
  kQvMethodReduced3 = 13,
  kQvMethodReduced4 = 14,
  kQvMethodImploded = 15,
  kQvMethodTokenized = 16,
  kQvMethodDclImploded = 17,
  kQvMethodRar1 = 18,
  kQvMethodRar2 = 19,
  kQvMethodRar3 = 20,
  kQvMethodRar4 = 21,
  kQvMethodRar5 = 22,
  kQvMethodLh0 = 23,
  kQvMethodLh1 = 24,
  kQvMethodLh2 = 25,
  kQvMethodLh3 = 26,
  kQvMethodLh4 = 27,
  kQvMethodLh5 = 28,
  kQvMethodLh6 = 29,
  kQvMethodLh7 = 30,
  kQvMethodLzs = 31,
  kQvMethodLz4 = 32,
  kQvMethodLz5 = 33,
  kQvMethodLhd = 34,
  kQvMethodCopy7z = 35,
  kQvMethodLzma2 = 36,
  kQvMethodUnixCompress = 38,
  kQvMethodDiskImage = 46,
  kQvMethodXz = 47,
  kQvMethodMp3 = 48,
  kQvMethodZstd = 49,
  kQvMethodDuplicateReference = 50,
};

// The encryption of a stored member.
enum QvEncryptionMethod : int32_t {
  kQvEncryptionNotSet = 0,
  kQvEncryptionUnknown = 1,
  kQvEncryptionNone = 2,
  kQvEncryptionAes128 = 3,
  kQvEncryptionAes192 = 4,
  kQvEncryptionAes256 = 5,
  kQvEncryptionZip20 = 6,
  kQvEncryptionPkwareStrong = 7,
  kQvEncryptionDiskImage = 8,
  kQvEncryptionRarOld = 9,
};

// Zip host-system code (0 MS-DOS, 3 Unix ...); 256 is "not known".
enum QvHostMadeBy : int32_t { kQvHostMsDos = 0, kQvHostUnix = 3, kQvHostUnknown = 256 };

// Zip internal attributes (bit 0: text); 0xFFFF is "not known".
enum QvInternalAttributes : int32_t { kQvInternalText = 1, kQvInternalUnknown = 0xFFFF };

// Option values of the operations.
enum QvCompressionMethodOption : int32_t {
  kQvCompDefault = 0,  // Deflate
  kQvCompBest = 1,     // best method for each file type
  kQvCompStore = 2,
  kQvCompBzip2 = 3,
  kQvCompDeflate = 4,
  kQvCompDeflate64 = 5,
  kQvCompJpeg = 6,
  kQvCompLzma = 7,
  kQvCompPpmd = 8,
  kQvCompWavPack = 9,
  kQvCompXz = 10,
  kQvCompMp3 = 11,
  kQvCompZstd = 12,
};

// 1 and 4 are values of the type that no format accepts.
enum QvEncryptionMethodOption : int32_t {
  kQvEncOptZip20 = 0,
  kQvEncOptUnused1 = 1,
  kQvEncOptNone = 2,
  kQvEncOptAes128 = 3,
  kQvEncOptUnused4 = 4,
  kQvEncOptAes256 = 5,
};

enum QvStorePathOption : int32_t {};    // 0 to 7, read by each format
enum QvTestOption : int32_t {};         // 1 test, 2 test with the record-by-record report
enum QvArchiveDateOption : int32_t {};  // passed through to the format
enum QvSplitOptions : int32_t {};       // passed through to the format

// Callback argument kinds.
enum QvMsgBoxOption : int32_t {};          // Windows message-box style (buttons in the low 4 bits)
enum QvStatusWindowOption : int32_t { kQvStatusLine = 0, kQvStatusLog = 1 };
enum QvPasswordPromptOption : int32_t {};  // passed through; formats ask with 0
enum QvMeterOption : int32_t {};
enum QvDualMeterCommand : int32_t {};

// Answers of MsgBox.
enum QvMsgBoxAnswer : int {
  kQvIdOk = 1,
  kQvIdCancel = 2,
  kQvIdAbort = 3,
  kQvIdRetry = 4,
  kQvIdIgnore = 5,
  kQvIdYes = 6,
  kQvIdNo = 7,
};

// The generic archive error codes (message texts: QvArcMessages.h).
enum QvArcErrorCode : int {
  kQvArcOk = 0,
  kQvArcOptionNotSupported = 1,
  kQvArcOperationNotSupported = 2,
  kQvArcDetailNotSet = 3,
  kQvArcOutOfMemory = 4,
  kQvArcUnexpectedException = 5,
  kQvArcNotLoaded = 6,
  kQvArcCannotOpenForOutput = 7,
  kQvArcInterrupted = 8,
  kQvArcEraseFailed = 9,
  kQvArcRenameFailed = 10,
  kQvArcSeekFailed = 11,
  kQvArcReadFailed = 12,
  kQvArcWriteFailed = 13,
  kQvArcRemoveFolderFailed = 14,
  kQvArcCannotOpenForInput = 15,
  kQvArcNameTooLong = 16,
  kQvArcPartNotFound = 17,
  kQvArcReadPastEnd = 18,
  kQvArcMissingOrEmpty = 19,
  kQvArcNothingToExtract = 20,
  kQvArcNothingToTest = 21,
  kQvArcPathTooLong = 22,
  kQvArcFilenameTooLong = 23,
  kQvArcDiskFull = 24,
  kQvArcBadArchive = 25,
  kQvArcBadOption = 26,
  kQvArcEncryptionNotSupported = 27,
  kQvArcFileNotInArchive = 28,
  kQvArcFileNotLoaded = 29,
  kQvArcReadOnly = 30,
  kQvArcCreateFailed = 31,
  kQvArcNameNotFound = 32,
  kQvArcCannotCreateFolder = 33,
  kQvArcBadPassword = 34,
  kQvArcUnknownError = 38,
};

}  // namespace QvArcLib
