// The MP3 decoder's bit rebuilding, taken off the arithmetic decoder's serial path. The main-data loop
// decodes each granule's values into a `granule_record` and hands the writer the granule's bits in
// order: plain fields (scalefactors, stuffing, ancillary bits) as they are decoded and the Huffman part
// as the whole record. It learns each granule's length from `huffman_bits` without writing (a code
// length per pair or quadruple), so it never waits for the bits. The writer packs them on a thread of
// the pipe's node pool (an idle one when there is one, so a member's decode starts no thread of its
// own), fed batches of records and fields through a small pool (one lock per batch, a wake-up every few
// batches), or on the calling thread for short files, where handing batches over costs more than it
// saves; finish packs what is left itself when the writer is between batches (else waits for it) and
// answers the bytes. A failure of the writer (memory) comes back from finish; a writer destroyed
// before finish (the decoder refused its stream) stops its thread and drops the rest.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Huffman.h"

namespace QvPipeLib {
class QvNodeTask;
}

namespace qvmp3 {

// One granule's spectrum as the decoder found it; the arrays are indexed line + 1, so that lines -1
// and 579 read as 0.
struct granule_record {
  static constexpr int kLines = 579;
  unsigned char mag[kLines + 2];
  unsigned char sign[kLines + 2];
  unsigned char blen[kLines + 2];  // the decoder's own context; the writer does not read it
  uint16_t lin[kLines + 2];
  unsigned char tsel[3];
  unsigned char count1_table;
  int16_t region1, region2, bv_end, end;  // big values end at bv_end, count1 quadruples at end
};

// The bits of a record's Huffman part (codes, linbits, signs); with a writer, writes them too.
int huffman_part(const granule_record& r, huffman_writer* w);
// huffman_part's count without writing, from a table of lengths.
int huffman_bits(const granule_record& r);

class granule_writer {
 public:
  // reserve: the bytes to reserve for the output; threaded: pack on a pool thread.
  granule_writer(int reserve, bool threaded);
  ~granule_writer();
  granule_writer(const granule_writer&) = delete;
  granule_writer& operator=(const granule_writer&) = delete;

  // The record of the next granule, its arrays cleared; it stays the caller's until the next call.
  granule_record& record();
  // n bits of v (n from 0 to 32), after everything handed over before.
  void bits(uint32_t v, int n) {
    if (pending_bits_ + n > 32) flush_pending();
    pending_ = (pending_ << n) | (v & ((uint64_t{1} << n) - 1));
    pending_bits_ += n;
  }
  // The Huffman part of the current record, after everything handed over before.
  void huffman();
  // Waits for every bit handed over and answers the bytes (a partial last byte completed with 0 bits)
  // and in bits their exact count.
  std::vector<unsigned char> finish(int64_t& bits);

 private:
  static constexpr int kRecords = 16;  // per batch
  static constexpr int kBatches = 4;
  static constexpr size_t kWakeAt = kBatches - 1;  // full batches that wake the writer
  // A field of n bits, or for n < 0 the Huffman part of record v.
  struct field {
    uint32_t v;
    int32_t n;
  };
  struct batch {
    std::unique_ptr<granule_record[]> records{new granule_record[kRecords]};
    int used = 0;
    std::vector<field> fields;
  };

  void flush_pending() {
    if (pending_bits_ > 0) current_->fields.push_back({static_cast<uint32_t>(pending_), pending_bits_});
    pending_ = 0;
    pending_bits_ = 0;
  }
  void hand_over();  // the current batch to the writer; the next one free
  void pack(batch& b);
  void run();
  void stop();

  huffman_writer out_;
  std::vector<std::unique_ptr<batch>> pool_;
  batch* current_ = nullptr;
  uint64_t pending_ = 0;  // the last pending_bits_ bits are not yet in a field
  int pending_bits_ = 0;

  bool threaded_ = false;
  std::shared_ptr<QvPipeLib::QvNodeTask> task_;  // the packing work while it runs
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<batch*> full_, free_;
  bool done_ = false, abort_ = false;
  bool packing_ = false;  // the writer is packing a batch (outside the lock)
  std::exception_ptr failure_;
};

}  // namespace qvmp3
