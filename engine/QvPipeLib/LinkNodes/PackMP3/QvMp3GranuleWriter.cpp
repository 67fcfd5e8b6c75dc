// The MP3 decoder's bit rebuilding off the decoder's path; see QvMp3GranuleWriter.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3GranuleWriter.h"

#include <bit>
#include <cstring>
#include <system_error>

#include "QvPipeLib/Pipe/QvNodeThreadPool.h"

namespace qvmp3 {

namespace {
constexpr unsigned char kSigns[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};  // values not 0

template <bool Write>
int huffman_part_as(const granule_record& r, huffman_writer* w) {
  const unsigned char* mag = r.mag + 1;
  const unsigned char* sgn = r.sign + 1;
  const uint16_t* lin = r.lin + 1;
  int bits = 0;
  int i = 0;
  for (int k = 0; k < 3; k++) {
    const int end = k == 0 ? r.region1 : (k == 1 ? r.region2 : r.bv_end);
    const int ts = r.tsel[k];
    if (ts == 0) {
      for (; i < end; i += 2) {
      }
      continue;
    }
    const huffman_pair_table& tab = bv_enc_table[ts];
    for (; i < end; i += 2) {
      const int x = mag[i], y = mag[i + 1];
      const int nx = x != 0, ny = y != 0;
      const huffman_code& c = tab.codes[x * tab.xlen + y];
      if (tab.linbits > 0 && (x == 15 || y == 15)) {
        bits += c.len + nx + ny + tab.linbits * ((x == 15) + (y == 15));
        if (Write) {
          w->write_bits(c.code, c.len);
          for (int j = 0; j < 2; j++) {
            if (mag[i + j] == 15) w->write_bits(lin[i + j], tab.linbits);
            w->write_bits(sgn[i + j], mag[i + j] != 0);  // a sign where the value is not 0
          }
        }
        continue;
      }
      // without linbits the code and its signs (at most 19 + 2 bits) go out in one write
      bits += c.len + nx + ny;
      if (Write) {
        const unsigned signs =
            ((sgn[i] & 1u & static_cast<unsigned>(nx)) << ny) | (sgn[i + 1] & 1u & static_cast<unsigned>(ny));
        w->write_bits((c.code << (nx + ny)) | signs, c.len + nx + ny);
      }
    }
  }
  const huffman_code* q = r.count1_table ? htabB_enc : htabA_enc;
  for (i = r.bv_end; i < r.end; i += 4) {
    // the code and the signs of its values that are not 0 in one write
    const int index = ((mag[i] != 0) << 3) | ((mag[i + 1] != 0) << 2) | ((mag[i + 2] != 0) << 1) | (mag[i + 3] != 0);
    const int n = q[index].len + kSigns[index];
    bits += n;
    if (Write) {
      unsigned v = q[index].code;
      for (int j = 0; j < 4; j++) {
        const int nz = mag[i + j] != 0;
        v = (v << nz) | (sgn[i + j] & 1u & static_cast<unsigned>(nz));
      }
      w->write_bits(v, n);
    }
  }
  return bits;
}
}  // namespace

int huffman_part(const granule_record& r, huffman_writer* w) {
  return w != nullptr ? huffman_part_as<true>(r, w) : huffman_part_as<false>(r, nullptr);
}

namespace {
// The bits of every pair (x, y) of each table with its signs and linbits, row length 16, and of every
// count1 index with its signs: the lengths that huffman_part_as counts, one load a pair or quadruple.
struct part_lengths {
  uint8_t pair[32][256] = {};
  uint8_t quad[2][16] = {};
  part_lengths() {
    for (int ts = 0; ts < 32; ts++) {
      const huffman_pair_table& tab = bv_enc_table[ts];
      if (tab.codes == nullptr) continue;
      for (int x = 0; x < tab.xlen; x++)
        for (int y = 0; y < tab.xlen; y++) {
          int n = tab.codes[x * tab.xlen + y].len + (x != 0) + (y != 0);
          if (tab.linbits > 0) n += tab.linbits * ((x == 15) + (y == 15));
          pair[ts][16 * x + y] = static_cast<uint8_t>(n);
        }
    }
    for (int i = 0; i < 16; i++) {
      quad[0][i] = static_cast<uint8_t>(htabA_enc[i].len + std::popcount(static_cast<unsigned>(i)));
      quad[1][i] = static_cast<uint8_t>(htabB_enc[i].len + std::popcount(static_cast<unsigned>(i)));
    }
  }
};
const part_lengths kPartLengths;
}  // namespace

int huffman_bits(const granule_record& r) {
  const unsigned char* mag = r.mag + 1;
  int bits = 0;
  int i = 0;
  for (int k = 0; k < 3; k++) {
    const int end = k == 0 ? r.region1 : (k == 1 ? r.region2 : r.bv_end);
    const uint8_t* len = kPartLengths.pair[r.tsel[k] & 31];
    // a table_select of 0 codes no bits: its row is all zero
    for (; i < end; i += 2) bits += len[16 * mag[i] + mag[i + 1]];
  }
  const uint8_t* q = kPartLengths.quad[r.count1_table & 1];
  for (i = r.bv_end; i < r.end; i += 4)
    bits += q[((mag[i] != 0) << 3) | ((mag[i + 1] != 0) << 2) | ((mag[i + 2] != 0) << 1) | (mag[i + 3] != 0)];
  return bits;
}

granule_writer::granule_writer(int reserve, bool threaded) : out_(reserve) {
  const int batches = threaded ? kBatches : 1;
  for (int i = 0; i < batches; i++) {
    pool_.push_back(std::make_unique<batch>());
    pool_.back()->fields.reserve(1024);
  }
  current_ = pool_[0].get();
  for (int i = 1; i < batches; i++) free_.push_back(pool_[static_cast<size_t>(i)].get());
  if (threaded) {
    try {
      task_ = QvPipeLib::QvNodeThreadPool::Instance().Start([this] { run(); });
      threaded_ = true;
    } catch (const std::system_error&) {
      // no thread to be had: pack here, in the one batch
      threaded_ = false;
    }
  }
}

granule_writer::~granule_writer() { stop(); }

void granule_writer::stop() {
  if (!task_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    abort_ = true;
  }
  changed_.notify_all();
  task_->Wait();
  task_.reset();
}

granule_record& granule_writer::record() {
  if (current_->used == kRecords) hand_over();
  granule_record& r = current_->records[static_cast<size_t>(current_->used++)];
  std::memset(r.mag, 0, sizeof r.mag);
  std::memset(r.sign, 0, sizeof r.sign);
  std::memset(r.blen, 0, sizeof r.blen);
  std::memset(r.lin, 0, sizeof r.lin);
  return r;
}

void granule_writer::huffman() {
  flush_pending();
  current_->fields.push_back({static_cast<uint32_t>(current_->used - 1), -1});
}

void granule_writer::hand_over() {
  flush_pending();
  if (!threaded_) {
    pack(*current_);
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  full_.push_back(current_);
  // the writer is woken for every kWakeAt batches (waking it costs the decoder a system call), and
  // whenever the decoder is about to wait for it
  if (full_.size() >= kWakeAt || free_.empty()) changed_.notify_all();
  changed_.wait(lock, [this] { return !free_.empty(); });
  current_ = free_.front();
  free_.pop_front();
}

void granule_writer::pack(batch& b) {
  for (const field& f : b.fields) {
    if (f.n >= 0)
      out_.write_bits(f.v, f.n);
    else
      huffman_part_as<true>(b.records[f.v], &out_);
  }
  b.fields.clear();
  b.used = 0;
}

void granule_writer::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return abort_ || done_ || !full_.empty(); });
    if (abort_) return;
    if (full_.empty()) return;  // done, and every batch packed
    batch* b = full_.front();
    full_.pop_front();
    packing_ = true;
    lock.unlock();
    if (!failure_) {
      try {
        pack(*b);
      } catch (...) {
        failure_ = std::current_exception();
      }
    }
    b->fields.clear();
    b->used = 0;
    lock.lock();
    packing_ = false;
    free_.push_back(b);
    changed_.notify_all();
  }
}

std::vector<unsigned char> granule_writer::finish(int64_t& bits) {
  flush_pending();
  if (threaded_) {
    // a writer between batches packs no more: the batches it was not woken for and the last one are
    // packed here, in order, while it ends, rather than by waking it and waiting to be woken back
    bool here;
    std::deque<batch*> left;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      here = !packing_;
      if (here) {
        left.swap(full_);
        left.push_back(current_);
      } else {
        full_.push_back(current_);
      }
      done_ = true;
    }
    changed_.notify_all();
    if (here && !failure_)
      for (batch* b : left) pack(*b);
    task_->Wait();
    task_.reset();
    current_ = nullptr;
    if (failure_) std::rethrow_exception(failure_);
  } else {
    pack(*current_);
  }
  bits = out_.getbitpos();
  return out_.take();
}

}  // namespace qvmp3
