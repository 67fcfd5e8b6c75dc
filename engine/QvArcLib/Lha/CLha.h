// CLha: the state every LHA header routine and coder shares, and the hooks through which they report.
//
// One object codes one member at a time. It owns the CRC-16 table, the sliding dictionary and its hash
// chains, the Huffman tables of the static block coders and the node arrays of the adaptive ones, so no
// member allocates. The report operations are pure virtual: the archive engine above implements them;
// fatal_error never returns (it throws the report number as an int), so a coder that meets impossible
// data or a failed write simply stops there.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <string>

#include "QvArcLib/Lha/LhaFile.h"
#include "QvArcLib/Lha/LzHeader.h"

namespace QvArcLib {

using LhError = int;

class CLha {
 public:
  CLha();
  virtual ~CLha();
  CLha(const CLha&) = delete;
  CLha& operator=(const CLha&) = delete;

  // Settings.
  bool quiet = false;
  bool text_conversion = false;
  bool verbose = false;
  int32_t method_index = 5;
  int32_t header_level = 2;
  bool test_only = false;
  bool omit_unix_info = false;

  // Report and progress hooks.
  virtual bool start_indicator(const std::string& name, uint64_t size, const char* verb, int unit) = 0;
  virtual bool finish_indicator(const std::string& name, const char* verb) = 0;
  virtual bool finish_indicator2(const std::string& name, const char* verb, int ratio) = 0;
  virtual bool put_indicator(uint64_t count) = 0;
  virtual void warning(int number, const std::string& a1 = {}, const std::string& a2 = {}) = 0;
  virtual void error(int number, const std::string& a1 = {}, const std::string& a2 = {}) = 0;
  [[noreturn]] virtual void fatal_error(int number, const std::string& a1 = {}, const std::string& a2 = {}) = 0;

  // CRC-16/ARC.
  uint32_t calccrc(uint32_t crc, const uint8_t* p, size_t n) const;

  // Headers.
  bool get_header(LhaFile& fp, LzHeader& h);
  // Whether a readable header (with its data inside the file) starts within the next 64 KiB; the
  // position is kept. Tells a real end mark from a zero byte inside a damaged archive.
  bool header_follows(LhaFile& fp);
  int seek_lha_header(LhaFile& fp);
  bool init_header(const std::string& stored, const std::string& path, const struct stat& st, LzHeader& h);
  void write_header(LhaFile& fp, LzHeader& h);
  // The encoded length a header would have at its level (for the size check before writing).
  size_t header_length(const LzHeader& h);

  // Coders. Both return the CRC-16 of the uncompressed data.
  uint32_t encode_lzhuf(LhaFile& in, LhaFile& out, uint64_t size, uint64_t& unpacked, uint64_t& packed,
                        const std::string& name, char method_out[5]);
  uint32_t decode_lzhuf(LhaFile& in, LhaFile* out, uint64_t unpacked, uint64_t packed, const std::string& name,
                        int method, uint64_t& read_size);
  uint32_t copyfile(LhaFile& in, LhaFile* out, uint64_t size, int text_flags, int crc_flags);
  uint32_t encode_stored_crc(LhaFile& in, LhaFile* out, uint64_t size, uint64_t& unpacked, uint64_t& packed);

  // Compressed bytes produced by the last encode into its in-memory sink (tests and fuzzing).
 protected:
  // Reads up to n bytes, updating the CRC (and the text conversion when set).
  size_t fread_crc(uint32_t& crc, uint8_t* p, size_t n, LhaFile* f);
  void fwrite_crc(uint32_t& crc, const uint8_t* p, size_t n, LhaFile* f);
  size_t fread_txt(uint8_t* p, size_t n, LhaFile* f);
  bool fwrite_txt(const uint8_t* p, size_t n, LhaFile* f);
  void init_code_cache() { pending_lf_ = false; }

 private:
  // Header pieces.
  // Reports a header error, except while header_follows is probing.
  void header_error(int number, const std::string& a1 = {});
  // The rest of a level-0 or level-1 base header after its first 21 bytes, with its checksum checked.
  bool read_short_header(LhaFile& fp, uint8_t* data);
  bool get_header_level0(LhaFile& fp, LzHeader& h, uint8_t* data);
  bool get_header_level1(LhaFile& fp, LzHeader& h, uint8_t* data);
  // The base fields levels 2 and 3 share.
  void read_long_header_base(LzHeader& h, const uint8_t* data);
  bool get_header_level2(LhaFile& fp, LzHeader& h, uint8_t* data);
  bool get_header_level3(LhaFile& fp, LzHeader& h, uint8_t* data);
  int64_t get_extended_header(LhaFile& fp, LzHeader& h, uint64_t first, uint32_t* hcrc);
  size_t build_header(LzHeader& h, uint8_t* buf);

  // Bit I/O.
  void init_getbits();
  void fillbuf(int n);
  uint16_t getbits(int n);
  uint16_t peekbits(int n) const { return static_cast<uint16_t>(bitbuf_ >> (16 - n)); }
  int getbyte();
  void init_putbits();
  void putcode(int n, uint16_t x);
  void putbits(int n, uint16_t x);
  void flush_output();

  // Static Huffman pieces.
  void make_table(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table, int tablesize);
  int make_tree(int nchar, uint16_t* freq, uint8_t* bitlen, uint16_t* code);
  void read_pt_len(int nn, int nbit, int i_special);
  void read_c_len();
  void write_pt_len(int n, int nbit, int i_special);
  void write_c_len();
  void count_t_freq();
  void send_block();
  void encode_c(int c);
  void encode_p(unsigned p);

  // Coder sets, picked by method.
  void encode_start_st1();
  void output_st1(unsigned c, unsigned p);
  void encode_end_st1();
  void decode_start_st1();
  uint16_t decode_c_st1();
  uint16_t decode_p_st1();

  void start_c_dyn();
  void start_p_dyn();
  void reconst(int start, int end);
  int swap_inc(int p);
  void update_c(int c);
  void update_p(int p);
  void make_new_node(int p);
  void encode_c_dyn(unsigned c);
  void encode_start_fix();
  void output_dyn(unsigned c, unsigned p);
  void encode_end_dyn();
  void decode_start_fix();
  void decode_start_dyn();
  uint16_t decode_c_dyn();
  uint16_t decode_p_dyn();

  void ready_made(int which);
  void encode_p_st0(unsigned p);
  void decode_start_st0();
  uint16_t decode_c_st0();
  uint16_t decode_p_st0();
  // The symbol of a code longer than the table's first `peeked` bits, from node j of the tree over
  // symbols below n with code lengths len; -1 for a damaged tree. Consumes the code's bits.
  int walk_long_code(int j, int n, int peeked, const uint8_t* len);
  void read_tree_c();
  void read_tree_p();

  void decode_start_lzs();
  uint16_t decode_c_lzs();
  uint16_t decode_p_lzs();
  void decode_start_lz5();
  uint16_t decode_c_lz5();
  uint16_t decode_p_lz5();

  // Dictionary loops.
  void encode(LhaFile& in, LhaFile& out, uint64_t size, uint64_t& unpacked, uint64_t& packed);
  void decode(LhaFile& in, LhaFile* out, uint64_t unpacked, uint64_t packed, int method, uint64_t& read_size);
  template <class NextC, class NextP>
  void decode_loop(uint64_t unpacked, unsigned window, unsigned adjust, NextC next_c, NextP next_p);
  void update_dict();
  void search_dict_1(unsigned token, unsigned pos, unsigned off, unsigned max);
  void search_dict(unsigned token, unsigned pos, int min);
  void next_token();
  void insert_hash(unsigned token, unsigned pos);

 public:
  static constexpr int kTextSize = 2 * 65536 + 256;
  static constexpr int kBlockBuffer = 32768;
  static constexpr int NC = 510, NT = 19, NPT = 128, CBIT = 9, TBIT = 5;
  static constexpr int kHashSize = 32768;

 private:
  std::array<uint16_t, 256> crctable_{};
  bool probing_ = false;
  bool pending_lf_ = false;

  // Streams of the running coder.
  LhaFile* infile_ = nullptr;
  LhaFile* outfile_ = nullptr;
  uint32_t crc_ = 0;
  uint64_t origsize_ = 0;  // U: uncompressed counter / limit
  uint64_t compsize_ = 0;  // C: compressed counter (decoding: bytes still available)
  uint32_t overrun_ = 0;   // decoding: zero bytes handed out past the member's data
  uint32_t max_overrun_ = 3;
  bool unpackable_ = false;
  uint64_t decode_count_ = 0;
  unsigned loc_ = 0;

  // Input read-ahead of the decoders, never past the member's data.
  std::array<uint8_t, 16384> inbuf_{};
  size_t inpos_ = 0, inend_ = 0;
  // Output collector of the encoders.
  std::array<uint8_t, 16384> outbuf_{};
  size_t outlen_ = 0;

  // Bit registers.
  uint16_t bitbuf_ = 0;
  uint8_t subbitbuf_ = 0;
  int bitcount_ = 0;

  // Dictionary.
  unsigned dicbit_ = 13;
  unsigned dicsiz_ = 8192;
  unsigned maxmatch_ = 256;
  unsigned txtsiz_ = 0;
  std::array<uint8_t, kTextSize + 1024> text_{};
  std::array<uint8_t, kBlockBuffer> block_{};
  struct HashEntry {
    uint32_t pos;
    uint32_t too_flag;
  };
  std::array<HashEntry, kHashSize> hash_{};
  std::array<uint32_t, 65536> prev_{};
  uint64_t remainder_ = 0;
  unsigned pos_ = 0;
  unsigned token_ = 0;
  unsigned match_len_ = 0;
  int match_off_ = 0;

  // Static Huffman tables.
  std::array<uint8_t, NC> c_len_{};
  std::array<uint16_t, 2 * NC> c_freq_{};
  std::array<uint16_t, NC> c_code_{};
  std::array<uint8_t, NPT> pt_len_{};
  std::array<uint16_t, NPT> pt_code_{};
  std::array<uint16_t, 2 * NT> t_freq_{};
  std::array<uint16_t, 2 * 18> p_freq_{};
  std::array<uint16_t, 2 * NC> left_{};
  std::array<uint16_t, 2 * NC> right_{};
  std::array<uint16_t, 4096> c_table_{};
  std::array<uint16_t, 256> pt_table_{};
  unsigned blocksize_ = 0;
  int pbit_ = 4;
  int np_ = 14;
  int n1_ = 0;
  int n_max_ = 0;
  // Block encoder buffer state.
  unsigned output_pos_ = 0, output_mask_ = 0, cpos_ = 0;
  // Tree builder scratch.
  std::array<int, NC + 1> heap_{};
  std::array<uint16_t, 17> len_cnt_{};

  // Adaptive Huffman nodes (literal/length tree 0..627, position tree 628..883).
  static constexpr int kTreeC = 628, kTree = 884, kRootC = 0, kRootP = 628, kNChar = 314;
  std::array<int16_t, kTree> child_{}, parent_{}, block_id_{}, edge_{}, stock_{};
  std::array<int16_t, kTree / 2> s_node_{};
  std::array<uint16_t, kTree> freq_{};
  uint16_t total_p_ = 0;
  int avail_ = 0, most_p_ = 0;
  unsigned nn_ = 0;
  uint64_t nextcount_ = 0;

  // LArc.
  int flagcnt_ = 0, flag_ = 0, matchpos_ = 0;

  // Decoder set and encoder set of the running member.
  int set_ = 0;
};

}  // namespace QvArcLib
