// The MP3 packing node; see QvPackMP3.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvPackMP3.h"

namespace QvPipeLib {

// Both constructors go through Reset, so a reused node is set up just like a new one; the call
// operator then hands RunEngine either the engine's validate or its encode, chosen by the stored
// mode.
QvPackMP3::QvPackMP3(bool validate, long long size, QvLib::QvThreadedMsgQueue& queue1,
                     QvLib::QvThreadedMsgQueue& queue2)
    : QvMp3Node(queue1, queue2) {
  Reset(validate, size);
}

QvPackMP3::QvPackMP3(bool validate, long long size) { Reset(validate, size); }

QvPackMP3::~QvPackMP3() = default;

void QvPackMP3::Reset(bool validate, long long size) {
  ResetEngine(size);
  m_bValidate = validate;
}

void QvPackMP3::operator()() {
  RunEngine(L"src/QvPipeLib/LinkNodes/PackMP3/QvPackMP3",
            m_bValidate ? &qvmp3::packmp3::validate : &qvmp3::packmp3::encode);
}

}  // namespace QvPipeLib
