// The frame of a link node's operator(), shared by the codec nodes (LZMA, xz, Zstandard, WavPack, the
// legacy decoders; header only): the node's source is joined to its input cursor (a node without one
// is an assertion at `where` and fatal 7030), then the body runs and ends by finalizing the output; a
// failure leaving the body closes the output without throwing again and goes on to the node thread.
#pragma once

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/Pipe/QvBufStream.h"

namespace QvPipeLib {

template <class Body>
void QvRunLinkNodeBody(QvDataStream* source, const wchar_t* where, QvBufStream& in, QvBufStream& out, Body&& body) {
  if (source == nullptr) {
    QvLib::QvAssertFailed(where, __LINE__);
    throw QvLib::QvFatalError(7030);
  }
  in.SetDataStream(source);
  try {
    body();
  } catch (...) {
    out.FinalizeNoThrow();
    throw;
  }
}

}  // namespace QvPipeLib
