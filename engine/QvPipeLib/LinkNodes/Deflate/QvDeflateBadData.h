// The one place where the Deflate codecs reject input: QvBadDataIf throws the pipe's bad-data failure
// (7010) and QvEndOfDataIf the unexpected-end failure (7006), both severe, so grep finds every check.
#pragma once

#include "QvLib/QvError.h"

namespace QvPipeLib {

inline constexpr int kQvErrOutOfMemory = 7001;
inline constexpr int kQvErrEndOfData = 7006;
inline constexpr int kQvErrRead = 7007;
inline constexpr int kQvErrWrite = 7008;
inline constexpr int kQvErrBadData = 7010;
inline constexpr int kQvErrCompressor = 7011;
inline constexpr int kQvErrUnexpected = 7030;

[[noreturn]] inline void QvThrowBadData() { throw QvLib::QvSevereError(kQvErrBadData); }

#define QvBadDataIf(cond)                          \
  do {                                             \
    if (__builtin_expect(!!(cond), 0)) QvPipeLib::QvThrowBadData(); \
  } while (0)

#define QvEndOfDataIf(cond)                                                   \
  do {                                                                        \
    if (__builtin_expect(!!(cond), 0)) throw QvLib::QvSevereError(QvPipeLib::kQvErrEndOfData); \
  } while (0)

}  // namespace QvPipeLib
