// The MP3 engine's whole-file steps; see QvMp3Engine.h. read_mp3 splits the file into frames and their
// main-data stream and decides which leading frames must be muted (frames whose main data cannot be
// rebuilt from the stream travel without spectral data, their fields in the unmute block);
// analyze_frames and check_mp3 find the values all frames share and refuse what cannot be packed.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Aricoder.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Parser.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3SectionCoder.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Tables.h"

namespace qvmp3 {

namespace {
// Runs both directions of the packing over shared state: ds_ holds the linked frames and their
// joined main data, fi_ the field values common to the file, gi_ the counts and rates. Encoding
// loads and splits the file, derives fi_, then writes a header, an optional unmute block and the
// sections that pmp codes through one arithmetic coder. Decoding takes the packed stream into
// memory, creates frames from the header, lets pmp fill them, restores the muted fields and writes
// the file. Each step relies on what the one before left in the shared state. Failures are thrown
// as errorinfo and become a false result in run.
constexpr int kFirstRead = 1048576;
constexpr int kAppVersion = 10;
constexpr int kShortestFrame = 96;  // MPEG-1 Layer III, 32 kbit/s at 48 kHz
constexpr long long kFramesPerByte = 1024;
[[noreturn]] void fail(int code) { throw errorinfo{code, 2}; }

// The decoder's copy of its whole input. It grows by realloc, which moves large blocks by remapping
// their pages rather than copying them, and is never cleared: only the bytes read are touched. A read
// that brings less than asked is the end, so a stream that fits the first step takes one read.
class packed_buffer {
 public:
  packed_buffer() = default;
  ~packed_buffer() { std::free(data_); }
  packed_buffer(const packed_buffer&) = delete;
  packed_buffer& operator=(const packed_buffer&) = delete;

  void read_all(iostream* in) {
    for (;;) {
      // Doubles the buffer from the second step on: 64 KiB, 128 KiB, 256 KiB, up to kMaxInput in
      // total. Reaching that limit without having seen a short read is refused.
      size_t step = std::max<size_t>(size_, 65536);
      if (size_ + step > static_cast<size_t>(packmp3::kMaxInput)) step = static_cast<size_t>(packmp3::kMaxInput) - size_;
      if (step == 0) fail(kTooLarge);
      void* grown = std::realloc(data_, size_ + step);
      if (grown == nullptr) throw std::bad_alloc();
      // data_ changes only once realloc has succeeded; after a failure it still names the old
      // block, which the destructor frees.
      data_ = static_cast<unsigned char*>(grown);
      int got = in->read(data_ + size_, 1, static_cast<int>(step));
      if (got > 0) size_ += static_cast<size_t>(got);
      if (got < static_cast<int>(step)) break;
    }
  }
  const unsigned char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  unsigned char* data_ = nullptr;
  size_t size_ = 0;
};
}  // namespace

packmp3::packmp3(iostream* in, iostream* out) : str_in_(in), str_out_(out) { initialize(); }

packmp3::~packmp3() { initialize(); }

// Frames come from two places: the parser allocates them singly, the decoder in one array. Both
// hang in the same list, so each is tested for lying in the array before it is discarded alone.
// The array itself goes after the walk, which still reads the next pointers inside it.
void packmp3::initialize() {
  mp3Frame* f = ds_.frame_data;
  const mp3Frame* block = frame_block_.get();
  auto in_block = [&](const mp3Frame* p) {
    // std::less orders pointers into unrelated allocations too, which a plain < does not promise.
    return block != nullptr && !std::less<const mp3Frame*>()(p, block) &&
           std::less<const mp3Frame*>()(p, block + block_frames_);
  };
  while (f != nullptr) {
    mp3Frame* next = f->next;
    if (!in_block(f)) mp3::discard_frame(f);  // the parser's, one by one
    f = next;
  }
  frame_block_.reset();
  block_frames_ = 0;
  ds_ = datastorage();
  gi_ = globalinfo();
  std::memset(fi_, 255, sizeof fi_);
  errorinfo_ = errorinfo();
  lead_ = trail_ = false;
  nframes_ = 0;
}

void packmp3::reset() {
  initialize();
  str_in_->rewind();
  str_out_->rewind();
}

// Turns the two expected kinds of exception into a false result with errorinfo_ set. An exception
// of another type, such as a pipe failure that QvIOS::write passes on, leaves through here to the
// caller. A true result can still come with a warning in errorinfo_.
template <class Fn>
bool packmp3::run(Fn&& fn) {
  try {
    fn();
    return true;
  } catch (const errorinfo& e) {
    errorinfo_ = e;
  } catch (const std::bad_alloc&) {
    errorinfo_ = errorinfo{kOutOfMemory, 2};
  }
  return false;
}

// Records without throwing, so the work goes on; a later warning replaces an earlier one.
void packmp3::warn(int code) { errorinfo_ = errorinfo{code, 1}; }

// Does all of the encoding except the output. It leaves the frames and main data in ds_, and
// read_mp3 appends to what it finds there, so a reset belongs between this and a following encode.
bool packmp3::validate() {
  return run([this] {
    read_mp3();
    analyze_frames();
    check_mp3();
    // the coders refuse some files on their own: run them without output
    memstream sink;
    sink.set_discard(true);
    compress_mp3(&sink);
  });
}

bool packmp3::encode() {
  return run([this] {
    read_mp3();
    analyze_frames();
    compress_mp3(str_out_);
  });
}

bool packmp3::decode() {
  return run([this] {
    // a second decode without a reset starts afresh: the frames of the last one are freed with it
    if (ds_.frame_data != nullptr) initialize();
    // the whole packed stream first: its length bounds the frames it can describe
    packed_buffer packed;
    packed.read_all(str_in_);
    memstream in(packed.data(), packed.size());
    // The parsing steps read through str_in_, so it points at the memory copy for their duration.
    // Both ways out put the old stream back, because the copy ends with this function.
    iostream* stream = str_in_;
    str_in_ = &in;
    // Set before the header is parsed, as read_header limits the frame count by it.
    packed_size_ = static_cast<long long>(packed.size());
    try {
      uncompress_pmp();
    } catch (...) {
      str_in_ = stream;
      throw;
    }
    str_in_ = stream;
    // Output starts only after the whole stream is decoded, so a failure in uncompress_pmp leaves
    // the output without a byte.
    write_mp3();
  });
}

// Numbers the frame and links it at the end of the list. The granules form one chain per channel
// across the frames, numbered through: frame 3 has granules 6 and 7. The parser's own value in n
// is overwritten here, so read_mp3 looks at it beforehand.
void packmp3::append_frame(mp3Frame* f) {
  f->n = nframes_++;
  for (int ch = 0; ch < 2; ch++) {
    f->granules[ch][0].number = 2 * f->n;
    f->granules[ch][1].number = 2 * f->n + 1;
    f->granules[ch][0].next = &f->granules[ch][1];
    f->granules[ch][1].prev = &f->granules[ch][0];
  }
  if (ds_.frame_last != nullptr) {
    ds_.frame_last->next = f;
    f->prev = ds_.frame_last;
    for (int ch = 0; ch < 2; ch++) {
      ds_.frame_last->granules[ch][1].next = &f->granules[ch][0];
      f->granules[ch][0].prev = &ds_.frame_last->granules[ch][1];
    }
  } else {
    ds_.frame_data = f;
  }
  ds_.frame_last = f;
}

// ---------------------------------------------------------------- encoder

void packmp3::read_mp3() {
  // A negative size means unknown, 0 an empty input; a positive one must match the bytes delivered
  // exactly.
  long long declared = str_in_->getsize();
  if (declared > kMaxInput) fail(kTooLarge);
  if (declared == 0) fail(kEmpty);
  std::vector<unsigned char> data;
  int first_want = declared < 0 ? kFirstRead : static_cast<int>(std::min<long long>(declared, kFirstRead));
  data.assign(static_cast<size_t>(first_want) + 1, 0);
  int got = str_in_->read(data.data(), 1, first_want);
  if (got < 0) got = 0;
  if (declared < 0 && got == 0) fail(kEmpty);
  if (declared > 0 && got < first_want) fail(kTruncated);
  int first = mp3::seek_firstframe(data.data(), got);
  if (first < 0) fail(kNoFrame);
  // The four bits tested are the version and layer of the frame header. A second byte of 0xFB
  // gives 0x1A, MPEG-1 Layer III, and passes; 0xF3 gives 0x12, MPEG-2, and is refused.
  if ((data[static_cast<size_t>(first) + 1] & 0x1E) != 0x1A) fail(kNotLayer3);
  long long size = got;
  // A first read that came back shorter has already brought all of the input.
  if (got == kFirstRead) {
    if (declared > 0) {
      data.resize(static_cast<size_t>(declared) + 1, 0);
      int more = str_in_->read(data.data() + got, 1, static_cast<int>(declared - got));
      if (more < declared - got) fail(kTruncated);
      size = declared;
    } else {
      // size not known: read to the end, in steps
      for (;;) {
        size_t have = static_cast<size_t>(size);
        size_t step = std::max<size_t>(have, kFirstRead);
        // Asks for at most one byte over the limit, enough to tell an input of exactly kMaxInput
        // bytes from a longer one.
        if (static_cast<long long>(have + step) > kMaxInput + 1) step = static_cast<size_t>(kMaxInput + 1) - have;
        data.resize(have + step + 1, 0);
        int more = str_in_->read(data.data() + have, 1, static_cast<int>(step));
        if (more <= 0) break;
        size += more;
        if (size > kMaxInput) fail(kTooLarge);
      }
      data.resize(static_cast<size_t>(size) + 1);
      data[static_cast<size_t>(size)] = 0;
    }
  }
  if (declared > 0) {
    // the input must end where its size says
    unsigned char extra;
    if (str_in_->read(&extra, 1, 1) > 0) fail(kTruncated);
  }
  const unsigned char* d = data.data();
  const int isize = static_cast<int>(size);

  int pos = first;
  bool truncated = false;
  mp3Frame* P = nullptr;
  int version = -1, layer = -1, rate = -1, chmode = -1;
  // Muting always covers a run from frame 0, so the count only ever rises.
  auto mute_to = [this](int count) { ds_.mute_count = std::max(ds_.mute_count, count); };
  while (pos < isize) {
    mp3Frame* f = mp3::read_frame(d + pos, isize - pos);
    if (f == nullptr) break;
    // A last frame cut short is not packed as a frame; its bytes go to the trailing data, and the
    // size limit for that is then waived.
    if (f->frame_size > isize - pos) {
      mp3::discard_frame(f);
      truncated = true;
      break;
    }
    if (version < 0) {
      version = f->version;
      layer = f->layer;
      rate = f->samples;
      chmode = f->chmode;
    } else if (f->version != version || f->layer != layer || f->samples != rate || f->chmode != chmode) {
      mp3::discard_frame(f);
      break;
    }
    bool invalid = f->n == -1;
    if (P == nullptr) {
      if (f->aux_size < 0 || invalid) mute_to(1);
    } else {
      // Checks whether f fits behind its predecessor P. If f itself is unusable, the muting must
      // include it: for P number 4 the count is 6, frames 0 to 5. If f only reaches back further
      // than P has bytes left, the count is 5 and ends with P. The count is stored in one byte, so
      // a case that would need more than 255 ends the frame list instead.
      bool stop = false;
      if (f->aux_size < 0) {
        if (P->n > 253) stop = true; else mute_to(P->n + 2);
      } else if (P->aux_size < f->main_data_begin) {
        if (P->n > 254) stop = true; else mute_to(P->n + 1);
      } else if (invalid) {
        if (P->n > 253) stop = true; else mute_to(P->n + 2);
      }
      if (stop) {
        mp3::discard_frame(f);
        break;
      }
      // The bytes that f claims through main_data_begin are no longer spare in P.
      P->aux_size -= f->main_data_begin;
    }
    // Where the frame's main data starts in the joined stream, computed before its own bytes are
    // added: 1000 bytes gathered and a main_data_begin of 200 give 800.
    f->main_index = static_cast<int>(ds_.main_data.size()) - f->main_data_begin;
    ds_.main_data.insert(ds_.main_data.end(), d + pos + f->fixed_size, d + pos + f->frame_size);
    append_frame(f);
    // A negative start points at data from before the first frame, so this frame and all before it
    // are muted. The number of f is valid only after append_frame.
    if (f->main_index < 0) mute_to(f->n + 1);
    P = f;
    pos += f->frame_size;
  }
  // At least five frames must remain unmuted.
  if (ds_.frame_last == nullptr || ds_.frame_last->n + 1 - ds_.mute_count < 5) fail(kTooFewFrames);
  int trailing = isize - pos;
  // More than 64 KiB after the last frame is accepted only as one ID3 tag that fills it exactly,
  // or after a cut frame.
  if (!truncated && trailing > 65536 && mp3::get_id3_size(d + pos, trailing) != trailing) fail(kTrailingData);
  ds_.trailing.assign(d + pos, d + isize);
  ds_.leading.assign(d, d + first);
}

// Each entry of fi_ starts with the value of the first frame and changes to kVaries once another
// frame disagrees. The entries started at 0 work differently: they are raised when some frame or
// granule uses the feature.
void packmp3::analyze_frames() {
  mp3Frame* f0 = ds_.frame_data;
  fi_[FI_VERSION] = f0->version;
  fi_[FI_LAYER] = f0->layer;
  fi_[FI_SAMPLERATE] = f0->samples;
  fi_[FI_BITRATE] = f0->bits;
  fi_[FI_CRC] = f0->crc;
  fi_[FI_PADDING] = f0->padding;
  fi_[FI_PRIVATE] = f0->privbit;
  fi_[FI_CHMODE] = f0->chmode;
  fi_[FI_MS] = f0->stereo_ms;
  fi_[FI_INTENSITY] = f0->stereo_int;
  fi_[FI_COPYRIGHT] = f0->copyright;
  fi_[FI_ORIGINAL] = f0->original;
  fi_[FI_EMPHASIS] = f0->emphasis;
  fi_[FI_SIPRIVATE] = f0->sideinfo_private;
  fi_[FI_RESERVOIR] = 0;
  fi_[FI_SCFSI] = 0;
  fi_[FI_WINSWITCH] = 0;
  fi_[FI_MIXED] = 0;
  fi_[FI_PREFLAG] = f0->granules[0][0].preflag;
  fi_[FI_SFSCALE] = f0->granules[0][0].scalefac_scale;
  fi_[FI_SBGAIN] = 0;
  fi_[FI_UNUSED] = 0;
  fi_[FI_BTDIFFER] = 0;
  auto vary = [this](int index, unsigned char v) {
    if (fi_[index] != kVaries && fi_[index] != v) fi_[index] = kVaries;
  };
  // For bits that often differ in the first frame alone. If frame 1 is the first to disagree,
  // frame 0 is muted, which stores its own bits in the unmute block, and the value of frame 1
  // becomes the common one. A difference that first shows later gives kVaries.
  auto vary_late = [this](int index, unsigned char v, int n) {
    if (fi_[index] == v || fi_[index] == kVaries) return;
    if (n == 1) {
      if (ds_.mute_count == 0) ds_.mute_count = 1;
      fi_[index] = v;
    } else {
      fi_[index] = kVaries;
    }
  };
  for (mp3Frame* f = f0; f != nullptr; f = f->next) {
    if (f != f0) {
      vary(FI_BITRATE, f->bits);
      vary(FI_CRC, f->crc);
      vary(FI_PADDING, f->padding);
      vary(FI_MS, f->stereo_ms);
      vary(FI_INTENSITY, f->stereo_int);
      vary(FI_EMPHASIS, f->emphasis);
      vary(FI_SIPRIVATE, f->sideinfo_private);
      vary_late(FI_PRIVATE, f->privbit, f->n);
      vary_late(FI_COPYRIGHT, f->copyright, f->n);
      vary_late(FI_ORIGINAL, f->original, f->n);
    }
    if (f->main_data_begin > 0) fi_[FI_RESERVOIR] = 1;
    for (int ch = 0; ch < f->nchannels; ch++) {
      if (f->granules[ch][0].scfsi) fi_[FI_SCFSI] = 1;
      for (int gr = 0; gr < 2; gr++) {
        const granuleInfo& g = f->granules[ch][gr];
        if (g.window_switching_flag) fi_[FI_WINSWITCH] = 1;
        if (g.mixed_block_flag) fi_[FI_MIXED] = 1;
        vary(FI_PREFLAG, g.preflag);
        vary(FI_SFSCALE, g.scalefac_scale);
        if ((g.subblock_gain[0] || g.subblock_gain[1] || g.subblock_gain[2]) && fi_[FI_SBGAIN] != kVaries)
          fi_[FI_SBGAIN] = g.block_type == 2 ? 1 : kVaries;
      }
    }
    // the window-switching flags count too: a switched granule of block type 0 (which the standard
    // forbids) beside an unswitched one would otherwise be copied from channel 0 by the decoder
    if (f->nchannels == 2)
      for (int gr = 0; gr < 2; gr++)
        if (f->granules[1][gr].block_type != f->granules[0][gr].block_type ||
            f->granules[1][gr].window_switching_flag != f->granules[0][gr].window_switching_flag)
          fi_[FI_BTDIFFER] = 1;
  }
  gi_.frames = ds_.frame_last->n + 1;
  gi_.channels = f0->chmode == 3 ? 1 : 2;
  gi_.samplerate = mp3_samplerate(f0->samples);
  gi_.bitrate = fi_[FI_BITRATE] == kVaries ? 0 : mp3_bitrate(fi_[FI_BITRATE]);
}

// Refuses files whose CRC use, intensity or emphasis changes or that have mixed blocks. Other
// differing bits are replaced by one fixed value with a warning, since the header has a single bit
// for each. The replaced values no longer count as varying, so the second call, from compress_mp3
// after validate, changes nothing.
void packmp3::check_mp3() {
  if (fi_[FI_CRC] == kVaries) fail(kCrcVaries);
  if (fi_[FI_INTENSITY] == kVaries) fail(kIntensityVaries);
  if (fi_[FI_EMPHASIS] == kVaries) fail(kEmphasisVaries);
  if (fi_[FI_MIXED]) fail(kMixedBlocks);
  if (fi_[FI_PRIVATE] == kVaries) {
    fi_[FI_PRIVATE] = 0;
    warn(kPrivateBit);
  }
  if (fi_[FI_COPYRIGHT] == kVaries) {
    fi_[FI_COPYRIGHT] = 0;
    warn(kCopyrightBit);
  }
  if (fi_[FI_ORIGINAL] == kVaries) {
    fi_[FI_ORIGINAL] = 1;
    warn(kOriginalBit);
  }
  if (fi_[FI_SIPRIVATE] != 0) {
    fi_[FI_SIPRIVATE] = 0;
    warn(kSidePrivateBits);
  }
}

void packmp3::write_header(iostream* out) {
  // compress_mp3 passes both flags to the section coder, so the header has to be written first.
  lead_ = !ds_.leading.empty();
  trail_ = !ds_.trailing.empty();
  unsigned char h[11];
  h[0] = 'M';
  h[1] = 'S';
  h[2] = kAppVersion;
  // Rate, channel mode and bitrate index share a byte: rate 0, mode 1 and index 9 give 0x19. Index
  // 0 stands for a bitrate that varies.
  h[3] = static_cast<unsigned char>((fi_[FI_SAMPLERATE] << 6) | (fi_[FI_CHMODE] << 4) |
                                    (fi_[FI_BITRATE] == kVaries ? 0 : fi_[FI_BITRATE]));
  // Apart from intensity, these bits tell only whether a field is other than 0 somewhere. The
  // decoder turns a set bit into kVaries, so a constant nonzero value is treated as varying there.
  h[4] = static_cast<unsigned char>(((fi_[FI_PADDING] != 0) << 7) | ((fi_[FI_MS] != 0) << 6) |
                                    ((fi_[FI_INTENSITY] & 1) << 5) | ((fi_[FI_WINSWITCH] != 0) << 4) |
                                    ((fi_[FI_SBGAIN] != 0) << 3) | ((fi_[FI_SCFSI] != 0) << 2) |
                                    ((fi_[FI_PREFLAG] != 0) << 1) | (fi_[FI_SFSCALE] != 0));
  h[5] = static_cast<unsigned char>(((fi_[FI_CRC] & 1) << 7) | ((fi_[FI_ORIGINAL] & 1) << 6) |
                                    ((fi_[FI_COPYRIGHT] & 1) << 5) | ((fi_[FI_PRIVATE] & 1) << 4) |
                                    ((fi_[FI_EMPHASIS] & 3) << 2) | (lead_ << 1) | (trail_ ? 1 : 0));
  h[6] = static_cast<unsigned char>(((fi_[FI_RESERVOIR] != 0) << 7) | ((fi_[FI_BTDIFFER] != 0) << 6) |
                                    ((ds_.mute_count > 0) << 5));
  uint32_t frames = static_cast<uint32_t>(gi_.frames);
  h[7] = static_cast<unsigned char>(frames >> 24);
  h[8] = static_cast<unsigned char>(frames >> 16);
  h[9] = static_cast<unsigned char>(frames >> 8);
  h[10] = static_cast<unsigned char>(frames);
  out->write(h, 1, 11);
}

// Saves the fields of the leading frames in the unmute block, then empties these frames so that
// the section coder finds no spectral data in them. The block is a count byte followed by 2 bytes
// per frame and 4 per granule and channel: 18 bytes for a stereo frame, 10 for mono. unmute_frames
// reads the same layout.
void packmp3::mute_frames() {
  ds_.unmute.assign(1, 0);
  mp3Frame* f = ds_.frame_data;
  for (int k = 0; k < ds_.mute_count && f != nullptr; k++, f = f->next) {
    ds_.unmute[0]++;
    ds_.unmute.push_back(static_cast<unsigned char>((f->privbit << 7) | (f->original << 6) | (f->copyright << 5) |
                                                    ((f->main_data_begin >> 8) & 1)));
    ds_.unmute.push_back(static_cast<unsigned char>(f->main_data_begin & 255));
    for (int ch = 0; ch < f->nchannels; ch++) {
      for (int gr = 0; gr < 2; gr++) {
        const granuleInfo& g = f->granules[ch][gr];
        // The 12-bit length is split 8 and 4, with scalefac_compress filling the second byte:
        // 0x5A3 and 12 become 0x5A, 0x3C. The 9 bits of big_values follow as 8 and 1, so 257
        // becomes 0x80, 0x80.
        ds_.unmute.push_back(static_cast<unsigned char>((g.part2_3_length >> 4) & 255));
        ds_.unmute.push_back(static_cast<unsigned char>(((g.part2_3_length & 15) << 4) | (g.scalefac_compress & 15)));
        ds_.unmute.push_back(static_cast<unsigned char>((g.big_values >> 1) & 255));
        ds_.unmute.push_back(static_cast<unsigned char>((g.big_values & 1) << 7));
      }
    }
    mp3Frame* p = f->prev;
    if (p != nullptr && fi_[FI_RESERVOIR]) {
      // An empty frame's main data may start anywhere, so the spare bytes of the frame before move
      // into its main_data_begin, up to the 511 that 9 bits hold. 100 and 50 spare give 150 and 0;
      // 300 and 400 spare give 511 and 189. The sum is unchanged, so the layout still adds up.
      int sum = f->main_data_begin + p->aux_size;
      if (sum < 512) {
        p->aux_size = 0;
        f->main_data_begin = static_cast<int16_t>(sum);
      } else {
        p->aux_size = sum - 511;
        f->main_data_begin = 511;
      }
    } else {
      f->main_data_begin = 0;
    }
    // With no main data of its own, all room up to the start of the next frame's data is spare.
    // The next turn of the loop may move some of it on, so the frames must be taken in list order.
    f->aux_size = f->frame_size + f->main_data_begin - f->fixed_size - (f->next ? f->next->main_data_begin : 0);
    f->main_size = 0;
    f->main_bits = 0;
    for (int ch = 0; ch < f->nchannels; ch++) {
      for (int gr = 0; gr < 2; gr++) {
        granuleInfo& g = f->granules[ch][gr];
        g.part2_3_length = g.big_values = 0;
        g.scalefac_compress = 0;
        g.region1_start = g.region2_start = g.bv_end = 0;
      }
    }
  }
}

void packmp3::compress_mp3(iostream* out) {
  // encode relies on this call for the refusals and fixed values, and the header needs them
  // settled.
  check_mp3();
  write_header(out);
  if (ds_.mute_count > 0) {
    // Before the sections are coded, so that they describe the emptied frames the decoder will
    // also have.
    mute_frames();
    out->write(ds_.unmute.data(), 1, static_cast<int>(ds_.unmute.size()));
  }
  aricoder enc(out, 1);
  pmp coder(ds_, fi_, gi_, kMaxInput);
  coder.set_tags(lead_, trail_);
  coder.code_sections(&enc, true);
  // Called here rather than left to the destructor, which swallows exceptions: the last buffered
  // bytes are written before the error check, and a failure reaches the caller.
  enc.finish();
  if (out->chkerr()) fail(kWriteError);
}

// ---------------------------------------------------------------- decoder

void packmp3::read_header() {
  unsigned char h[8];
  if (str_in_->read(h, 1, 8) != 8) fail(kEmpty);
  int rate = h[0] >> 6, mode = (h[0] >> 4) & 3, bits = h[0] & 15;
  // Both values are invalid in an MPEG frame header, so no encoded file has them.
  if (bits == 15 || rate == 3) fail(kHeaderRates);
  // The header field values of MPEG-1 and Layer III, the one combination read_mp3 accepts.
  fi_[FI_VERSION] = 3;
  fi_[FI_LAYER] = 1;
  fi_[FI_SAMPLERATE] = static_cast<unsigned char>(rate);
  fi_[FI_BITRATE] = bits == 0 ? kVaries : static_cast<unsigned char>(bits);
  fi_[FI_CHMODE] = static_cast<unsigned char>(mode);
  fi_[FI_PADDING] = (h[1] & 0x80) ? kVaries : 0;
  fi_[FI_MS] = (h[1] & 0x40) ? kVaries : 0;
  fi_[FI_INTENSITY] = (h[1] >> 5) & 1;
  fi_[FI_WINSWITCH] = (h[1] & 0x10) ? kVaries : 0;
  fi_[FI_SBGAIN] = (h[1] & 0x08) ? kVaries : 0;
  fi_[FI_SCFSI] = (h[1] & 0x04) ? kVaries : 0;
  fi_[FI_PREFLAG] = (h[1] & 0x02) ? kVaries : 0;
  fi_[FI_SFSCALE] = (h[1] & 0x01) ? kVaries : 0;
  fi_[FI_CRC] = (h[2] >> 7) & 1;
  fi_[FI_ORIGINAL] = (h[2] >> 6) & 1;
  fi_[FI_COPYRIGHT] = (h[2] >> 5) & 1;
  fi_[FI_PRIVATE] = (h[2] >> 4) & 1;
  fi_[FI_EMPHASIS] = (h[2] >> 2) & 3;
  lead_ = (h[2] >> 1) & 1;
  trail_ = h[2] & 1;
  fi_[FI_SIPRIVATE] = 0;
  fi_[FI_MIXED] = 0;
  fi_[FI_RESERVOIR] = (h[3] >> 7) & 1;
  fi_[FI_BTDIFFER] = (h[3] >> 6) & 1;
  // Only carries the bit over to uncompress_pmp, which clears the entry before coding starts.
  fi_[FI_UNUSED] = (h[3] >> 5) & 1;  // unmute data present
  uint32_t frames = (static_cast<uint32_t>(h[4]) << 24) | (static_cast<uint32_t>(h[5]) << 16) |
                    (static_cast<uint32_t>(h[6]) << 8) | h[7];
  // no more frames than the rebuilt file can hold, refused before anything is allocated; and no more
  // than the packed bytes can describe: every frame codes at least 23 events of the models, each at
  // least log2(511/510) bits, so a frame takes more than 1/16 bit (kFramesPerByte has a margin of 8)
  long long bound = bound_ > 0 ? bound_ : kMaxInput;
  // For a rebuilt size of 9600 bytes the first limit is 9600 / 96 + 1 = 101 frames; a packed
  // stream of 100 bytes allows 108 × 1024 = 110592 by the second.
  if (frames == 0 || frames > static_cast<uint64_t>(bound / kShortestFrame + 1) ||
      frames > static_cast<uint64_t>((packed_size_ + 8) * kFramesPerByte))
    fail(kDamaged);
  gi_.frames = static_cast<int>(frames);
  gi_.channels = mode == 3 ? 1 : 2;
  gi_.samplerate = mp3_samplerate(rate);
  gi_.bitrate = bits == 0 ? 0 : mp3_bitrate(bits);
}

void packmp3::uncompress_pmp() {
  unsigned char magic[3];
  if (str_in_->read(magic, 1, 3) != 3) fail(kEmpty);
  if (magic[2] != kAppVersion) fail(kVersion);
  read_header();
  // the decoder's frames in one block, freed at once
  frame_block_.reset(new mp3Frame[static_cast<size_t>(gi_.frames)]());
  block_frames_ = gi_.frames;
  for (int i = 0; i < gi_.frames; i++) {
    mp3::fill_frame(&frame_block_[static_cast<size_t>(i)], fi_);
    append_frame(&frame_block_[static_cast<size_t>(i)]);
  }
  if (fi_[FI_UNUSED]) {
    unsigned char count = 0;
    if (str_in_->read(&count, 1, 1) != 1) count = 0;
    if (count > gi_.frames) fail(kDamaged);
    // Two stereo frames take 2 × (2 + 16) = 36 bytes. They are stored behind the count at index 0,
    // the same arrangement that mute_frames builds.
    int len = count * (2 + 8 * gi_.channels);
    ds_.unmute.assign(static_cast<size_t>(len) + 1, 0);
    ds_.unmute[0] = count;
    if (len > 0 && str_in_->read(ds_.unmute.data() + 1, 1, len) != len) fail(kEmpty);
    ds_.mute_count = count;
  }
  fi_[FI_UNUSED] = 0;
  // The coder reads a block from the stream as soon as it is constructed, so the header and the
  // unmute block must already be consumed.
  aricoder dec(str_in_, 0);
  pmp coder(ds_, fi_, gi_, bound_ > 0 ? bound_ : kMaxInput);
  coder.set_tags(lead_, trail_);
  coder.code_sections(&dec, false);
  // Last, because the sections were coded with these frames empty and have to be decoded in the
  // same state.
  unmute_frames();
}

// Puts the saved header bits, reservoir offset and granule fields back, reversing the packing in
// mute_frames: 0x5A, 0x3C give the length 0x5A3 and scalefac_compress 12. The pointer starts
// behind the count byte.
void packmp3::unmute_frames() {
  if (ds_.mute_count == 0) return;
  const unsigned char* r = ds_.unmute.data() + 1;
  mp3Frame* f = ds_.frame_data;
  for (int k = 0; k < ds_.mute_count && f != nullptr; k++, f = f->next) {
    f->privbit = (r[0] >> 7) & 1;
    f->original = (r[0] >> 6) & 1;
    f->copyright = (r[0] >> 5) & 1;
    f->main_data_begin = static_cast<int16_t>(((r[0] & 1) << 8) | r[1]);
    r += 2;
    for (int ch = 0; ch < f->nchannels; ch++) {
      for (int gr = 0; gr < 2; gr++) {
        granuleInfo& g = f->granules[ch][gr];
        g.part2_3_length = static_cast<int16_t>((r[0] << 4) | (r[1] >> 4));
        g.scalefac_compress = r[1] & 15;
        g.big_values = static_cast<int16_t>((r[2] << 1) | (r[3] >> 7));
        r += 4;
      }
    }
  }
}

void packmp3::write_mp3() {
  // straight to the output: its buffers are the only copy of the rebuilt file
  auto put = [&](const unsigned char* p, size_t n) {
    while (n > 0) {
      // write takes an int, so larger blocks go out in pieces of 1 GiB.
      size_t take = std::min<size_t>(n, 1u << 30);
      str_out_->write(p, 1, static_cast<int>(take));
      p += take;
      n -= take;
    }
  };
  put(ds_.leading.data(), ds_.leading.size());
  size_t mpos = 0;
  // Room for the 4-byte header, the 2-byte CRC and up to 32 bytes of side information, 38 in all.
  unsigned char fixed[40];
  for (mp3Frame* f = ds_.frame_data; f != nullptr; f = f->next) {
    int len = mp3::build_fixed(f, fixed);
    // Each frame is filled up with the next bytes of the joined main data, whichever frame they
    // belong to; the reservoir lets data lie in earlier frames. With a frame of 417 bytes and 36
    // fixed ones, 381 are taken. A frame smaller than its fixed part, or too little main data,
    // means a damaged stream.
    int need = f->frame_size - len;
    if (need < 0 || mpos + static_cast<size_t>(need) > ds_.main_data.size()) fail(kDamaged);
    put(fixed, static_cast<size_t>(len));
    put(ds_.main_data.data() + mpos, static_cast<size_t>(need));
    mpos += static_cast<size_t>(need);
  }
  put(ds_.trailing.data(), ds_.trailing.size());
  if (str_out_->chkerr()) fail(kWriteError);
}

}  // namespace qvmp3
