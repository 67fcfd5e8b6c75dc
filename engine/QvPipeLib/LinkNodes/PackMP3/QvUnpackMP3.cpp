// The MP3 restoring node; see QvUnpackMP3.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvUnpackMP3.h"

namespace QvPipeLib {

// Both constructors go through Reset, which readies the engine first and then gives it the bound;
// the call operator passes the engine's decode to the shared RunEngine.
QvUnpackMP3::QvUnpackMP3(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2, long long bound)
    : QvMp3Node(queue1, queue2) {
  Reset(bound);
}

QvUnpackMP3::QvUnpackMP3(long long bound) { Reset(bound); }

QvUnpackMP3::~QvUnpackMP3() = default;

void QvUnpackMP3::Reset(long long bound) {
  ResetEngine(0);
  m_Engine.set_bound(bound);
}

void QvUnpackMP3::operator()() { RunEngine(L"src/QvPipeLib/LinkNodes/PackMP3/QvUnpackMP3", &qvmp3::packmp3::decode); }

}  // namespace QvPipeLib
