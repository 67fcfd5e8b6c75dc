// The source node that sends the target text of a symbolic link as the data, so that a link is stored
// as the path it points to (the bytes as the file system keeps them, no terminating zero).
//
// The QvLib::QvFileIO names the link; it need not be open. A link that cannot be read fails the run
// with QvFatalError 7007 rather than storing an empty member.
#pragma once

#include "QvPipeLib/SourceNodes/QvFileSourceNode.h"

namespace QvPipeLib {

class QvLinkIn : public QvFileSourceNode {
 public:
  QvLinkIn(QvLib::QvFileIO& file, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
      : QvFileSourceNode(file, queue1, queue2) {}

  void operator()() override;
};

}  // namespace QvPipeLib
