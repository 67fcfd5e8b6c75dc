// The link source: one readlink into one buffer, then the end marker.
#include "QvPipeLib/SourceNodes/QvLinkIn.h"

#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

void QvLinkIn::operator()() {
  StartRun();
  unsigned long length = 0;
  if (!File().Readlink(reinterpret_cast<char*>(Held().Start()), static_cast<unsigned long>(Held().Capacity()), &length)) {
    throw QvLib::QvFatalError(7007);
  }
  if (length > 0) Send(static_cast<uint32_t>(length));  // an empty target sends nothing: the end marker alone
  Close();
}

}  // namespace QvPipeLib
