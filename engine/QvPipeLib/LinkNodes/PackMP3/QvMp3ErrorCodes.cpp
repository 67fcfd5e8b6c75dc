// The table from engine codes to pipe codes, shared by both MP3 nodes.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"

namespace qvmp3 {

namespace {
struct CodePair {
  int engine, pipe;
};
constexpr CodePair qvperrCodes[] = {
    {0, 0},     {1, 7001},  {2, 7016},  {3, 7015},  {4, 7015},  {5, 7015},  {6, 7015},
    {7, 7015},  {8, 7015},  {9, 7015},  {10, 7015}, {11, 7015}, {12, 7016}, {13, 7015},
    {14, 7016}, {15, 7016}, {16, 7016}, {17, 7016}, {18, 7016}, {19, 7016}, {20, 7016},
    {21, 7016}, {22, 7016}, {23, 7016}, {24, 7015}, {25, 7008}, {26, 7006},
};
}  // namespace

int PipeCodeOf(int code) {
  if (static_cast<unsigned>(code) >= sizeof qvperrCodes / sizeof qvperrCodes[0]) return 7030;
  return qvperrCodes[code].pipe;
}

}  // namespace qvmp3
