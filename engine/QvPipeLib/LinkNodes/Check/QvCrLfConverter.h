// A link node that turns the line ends of text into CR LF and passes other data unchanged.
//
// The first piece of input decides for the whole run: PDF and RTF files (by their signatures, when the
// piece has at least 7 bytes) and data whose first 80 bytes are not all text pass unchanged. Otherwise
// LF alone and CR alone both become CR LF and CR LF stays, across buffer boundaries (the previous byte
// is carried over); a CR that ends the data stays alone, as nothing follows it.
#pragma once

#include <vector>

#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvCrLfConverter : public QvLinkNode {
 public:
  QvCrLfConverter(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);

  // Resets the output stream and empties the output cursor's buffer.
  void Reset();
  void operator()() override;

  // Whether a first piece of data is to be converted.
  static bool ShouldConvert(const unsigned char* data, unsigned long n);

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  std::vector<unsigned char> m_Work;
};

}  // namespace QvPipeLib
