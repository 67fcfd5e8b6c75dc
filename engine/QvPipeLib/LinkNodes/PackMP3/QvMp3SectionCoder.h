// The section coder `pmp` of the packed MP3 stream: every section after the header, from the leading and
// trailing bytes through the side-information fields to the main data (scalefactors, spectral values,
// stuffing, bitrates, free bytes, ancillary bits), coded with one arithmetic coder and the context models
// of QvMp3Models.h. Each section is written once for both directions: in encode mode a field's value is
// coded, in decode mode the same call answers the decoded value, so the two sides cannot drift apart.
// The decoder checks every decoded value that could take it outside its arrays or its limits and refuses
// such a stream as damaged.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Aricoder.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Frame.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Models.h"

namespace qvmp3 {

class huffman_reader;
class huffman_writer;

// Whether the main-data decoder may run its copy built for the processor's features (the default) or
// runs the plain copy everywhere; for tests, which decode with both.
void set_main_data_dispatch(bool by_processor);

class pmp {
 public:
  // fi is the 23-byte frameinfo; bound caps what the decoder rebuilds (bytes).
  pmp(datastorage& ds, unsigned char* fi, globalinfo& gi, long long bound);
  ~pmp();

  // Codes every section in stream order with coder (mode 1 encodes, 0 decodes).
  void code_sections(aricoder* coder, bool encode);
  // Whether leading and trailing bytes travel (the header's two data-present bits).
  void set_tags(bool leading, bool trailing) {
    lead_ = leading;
    trail_ = trailing;
  }

 private:
  struct lame_predictor {
    unsigned char buf[2048];
    unsigned char prefix[20];
    int prefix_len = 4;
    int phase = 0;
    bool fill = false;
    unsigned char fill_byte = 0;
    lame_predictor();
    void reset();
    int build(int n);  // bytes of the prediction
    bool predict(const unsigned char* actual, int n);
    void learn(const unsigned char* actual, int n);
  };

  // Encoder: codes v and answers it; decoder: answers the decoded value.
  [[gnu::always_inline]] int cs(model_s& m, int v) { return enc_ ? code_s<true>(m, v) : code_s<false>(m, v); }
  [[gnu::always_inline]] int cb(model_b& m, int v) { return enc_ ? code_b<true>(m, v) : code_b<false>(m, v); }
  // cs and cb for a direction fixed where they are called.
  template <bool Encode>
  [[gnu::always_inline]] int code_s(model_s& m, int v) {
    if constexpr (Encode) {
      m.encode(coder_, v);
      return v;
    } else {
      return m.decode(coder_);
    }
  }
  template <bool Encode>
  [[gnu::always_inline]] int code_b(model_b& m, int v) {
    if constexpr (Encode) {
      m.encode(coder_, v);
      return v;
    } else {
      return m.decode(coder_);
    }
  }
  // code_s and code_b decoding with a loop's own copy of the decoder's values (see QvMp3Aricoder.h).
  template <bool Encode>
  [[gnu::always_inline]] int code_s(model_s& m, int v, decoder_core& d) {
    if constexpr (Encode) {
      m.encode(coder_, v);
      return v;
    } else {
      return m.decode(d);
    }
  }
  template <bool Encode>
  [[gnu::always_inline]] int code_b(model_b& m, int v, decoder_core& d) {
    if constexpr (Encode) {
      m.encode(coder_, v);
      return v;
    } else {
      return m.decode(d);
    }
  }
  void rl_code(model_s& m, std::vector<unsigned char*>& items, int escape);

  void code_id3();
  void code_padding();
  void code_block_types();
  void code_global_gain();
  void build_context();
  void code_slength();
  void code_region_data();
  void code_sharing();
  void code_flag_bits(int which);
  void code_subblock_gain();
  void code_stereo_ms();
  void code_main_data();
  // Bmi: the copy for BMI, whose out-of-line parts are built for it too.
  template <bool Encode, bool Bmi = false>
  [[gnu::always_inline]] inline void code_main_data_as();
  // code_main_data_as<false> built for processors with BMI1, BMI2 and LZCNT (flag-free variable
  // shifts, a leading-zero count in one step), chosen at run time where the processor has them.
  void decode_main_data_bmi();

  datastorage& ds_;
  unsigned char* fi_;
  globalinfo& gi_;
  long long bound_;
  aricoder* coder_ = nullptr;
  bool enc_ = true;
  bool lead_ = false, trail_ = false;
  std::vector<mp3Frame*> frames_;
  std::vector<granuleInfo*> gch_[2];    // each channel's granules in time order
  std::vector<unsigned char> gclass_[2];  // gain classes
};

}  // namespace qvmp3
