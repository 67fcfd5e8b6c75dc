// `packmp3`, the MP3 recompression engine: knows nothing of the pipe, only its two engine streams.
// encode reads a whole MPEG-1 Layer III file (frames, side information, main data, the bytes before the
// first and after the last frame), checks that it can be rebuilt bit for bit, and writes the packed
// stream: an 11-byte header with the values all frames share, the data of the frames that must be muted,
// and one arithmetic-coded stream of sections (QvMp3SectionCoder.h). validate takes the same steps into
// a discarding sink, so it refuses exactly what encode refuses. decode reads the whole packed stream
// (whose length, like the bound, caps the frame count it may announce) and writes the original file. Every entry point answers a success flag and keeps the last failure (code and
// level: a warning means the file would not come back as it was).
#pragma once

#include <cstdint>
#include <memory>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Frame.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Stream.h"

namespace qvmp3 {

class packmp3 {
 public:
  packmp3(iostream* in, iostream* out);
  ~packmp3();
  packmp3(const packmp3&) = delete;
  packmp3& operator=(const packmp3&) = delete;

  bool validate();
  bool encode();
  bool decode();
  void reset();
  // Decoder: the most bytes the rebuilt file may have (0: 2 GiB); frame, tag and stuffing counts stop at it.
  void set_bound(long long bound) { bound_ = bound; }
  const errorinfo& last_error() const { return errorinfo_; }

  static constexpr long long kMaxInput = 2147483647;  // inputs over 2 GiB are refused

 private:
  template <class Fn>
  bool run(Fn&& fn);
  void initialize();
  void read_mp3();
  void analyze_frames();
  void check_mp3();
  void compress_mp3(iostream* out);
  void write_header(iostream* out);
  void mute_frames();
  void uncompress_pmp();
  void read_header();
  void unmute_frames();
  void write_mp3();
  void append_frame(mp3Frame* f);
  void warn(int code);

  iostream* str_in_;
  iostream* str_out_;
  long long bound_ = 0;
  globalinfo gi_;
  unsigned char fi_[FI_COUNT];
  datastorage ds_;
  errorinfo errorinfo_;
  bool lead_ = false, trail_ = false;
  int nframes_ = 0;
  std::unique_ptr<mp3Frame[]> frame_block_;  // decoder: every frame record, in order
  int block_frames_ = 0;
  long long packed_size_ = kMaxInput;  // decoder: bytes of the packed stream
};

}  // namespace qvmp3
