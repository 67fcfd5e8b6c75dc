// The adaptive context models of the packed MP3 stream, in the manner of PPM. `model_s` codes one of S
// symbols in a tree of contexts of orders 0 to O over C context values: an event is tried in the highest
// order first, an unseen symbol escapes to the next lower order with the symbols seen above excluded,
// and order -1 knows every symbol at count 1. `model_b` codes one bit in the order-O context only. Counts
// are 16-bit and halved when one reaches the limit L. Every step is fixed: the decoder must take exactly
// the encoder's, or the stream cannot be read. Both classes also carry the one-call encode and decode
// helpers that the section coders use.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Aricoder.h"

namespace qvmp3 {

struct table_s {
  uint16_t* counts = nullptr;
  table_s** links = nullptr;
  table_s* lesser = nullptr;
  uint16_t max_count = 0;
  uint16_t max_symbol = 0;
};

struct table_b {
  uint16_t* counts = nullptr;
  table_b** links = nullptr;
  table_b* lesser = nullptr;
  uint32_t scale = 0;
};

class model_s {
 public:
  static constexpr int kEscape = 0x20000000;

  model_s(int nsymbols, int ncontexts, int maxorder, int maxcount);
  ~model_s();
  model_s(const model_s&) = delete;
  model_s& operator=(const model_s&) = delete;

  int convert_int_to_symbol(int c, symbol* s);
  void get_symbol_scale(symbol* s);
  int convert_symbol_to_int(unsigned int count, symbol* s);
  void update_model(int c);
  void shift_context(int c);
  void flush_model(int n);
  void cleanup();

  // Codes c (escapes included) and counts it.
  void encode(aricoder* enc, int c);
  // Decodes a value and counts it.
  int decode(aricoder* dec);
  int symbols() const { return nsymbols_; }

 private:
  void totalize(table_s* t);
  table_s* new_table(bool withLinks);
  void free_tree(table_s* t, int order);
  void flush_tree(table_s* t, int order, int n);

  int nsymbols_, ncontexts_, maxorder_, maxcount_;
  int32_t* totals_ = nullptr;
  unsigned char* scoreboard_ = nullptr;
  int* excluded_ = nullptr;  // symbols excluded since the last update, to clear them
  int nexcluded_ = 0;
  int sb0_count_ = 0;        // symbols not excluded
  int current_order_ = 0;
  table_s** contexts_ = nullptr;  // index order + 1
  table_s* root_ = nullptr;       // order -1
};

class model_b {
 public:
  model_b(int ncontexts, int maxorder, int maxcount);
  ~model_b();
  model_b(const model_b&) = delete;
  model_b& operator=(const model_b&) = delete;

  int convert_int_to_symbol(int c, symbol* s);
  void get_symbol_scale(symbol* s);
  int convert_symbol_to_int(unsigned int count, symbol* s);
  void update_model(int c);
  void shift_context(int c);
  void flush_model(int n);
  void cleanup();

  void encode(aricoder* enc, int bit);
  int decode(aricoder* dec);

 private:
  table_b* new_table(bool withLinks);
  table_b* current();
  void free_tree(table_b* t, int order);
  void flush_tree(table_b* t, int order, int n);

  int ncontexts_, maxorder_, maxcount_;
  table_b** contexts_ = nullptr;
  table_b* root_ = nullptr;
};

}  // namespace qvmp3
