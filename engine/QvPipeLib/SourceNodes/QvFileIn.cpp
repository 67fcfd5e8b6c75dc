// The file source: read, size, queue, take the next empty buffer, until a read answers 0.
#include "QvPipeLib/SourceNodes/QvFileIn.h"

#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

namespace {
constexpr int kErrRead = 7007;
}

void QvFileIn::operator()() {
  QvLib::QvFileIO& file = File();
  if (!file.IsOpen()) {
    _qvlib_assert(L"src/QvPipeLib/SourceNodes/QvFileIn", 61);
    throw QvLib::QvFatalError(kErrRead);
  }
  StartRun();
  for (;;) {
    uint32_t got = file.Read(reinterpret_cast<char*>(Held().Start()), static_cast<unsigned long>(Held().Capacity()));
    if (got == 0) {
      if (file.IsError()) throw QvLib::QvFatalError(kErrRead);
      break;
    }
    Send(got);
  }
  Close();
}

}  // namespace QvPipeLib
