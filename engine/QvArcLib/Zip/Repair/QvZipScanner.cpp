// The member scan of a damaged Zip archive: signature search over a 1 MiB window, header plausibility,
// name making, local extra fields, data-descriptor search and the data test (stored data by CRC-32,
// Deflate and Deflate64 by decoding). See QvZipScanner.h for the guarantees on hostile input.
#include "QvArcLib/Zip/Repair/QvZipScanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "QvArcLib/Zip/Records/QvZipCheck.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvCrc32.h"
#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

namespace QvArcLib {

namespace {

// The upper limit of the search window; Scan allocates the smaller of this and the file size plus
// 4. It bounds memory only, since FindSignature refills the window wherever a search lands.
constexpr size_t kWindow = 1 << 20;
constexpr int kMsgExtraBytes = 692, kMsgSkipGap = 682, kMsgInconsistent = 684, kMsgZeroName = 677,
              kMsgLongName = 678, kMsgShortName = 679, kMsgMadeUpName = 680, kMsgScanning = 685,
              kMsgBadExtra = 686, kMsgSizeFixed = 687, kMsgNoCryptInfo = 698, kMsgSkipping = 699;

// Unpacks the DOS bit fields: seconds are stored halved, hence the limit of 30. Date 0x5A21 gives
// month 1 and day 1 and can pass, while an all-zero date fails on month 0. The day is not checked
// against the length of the month.
bool ValidDosTime(uint16_t time, uint16_t date) {
  unsigned month = (date >> 5) & 15, day = date & 31;
  unsigned hour = time >> 11, minute = (time >> 5) & 63, second2 = time & 31;
  return month >= 1 && month <= 12 && day >= 1 && hour < 24 && minute < 60 && second2 < 30;
}

// Appends code point c in UTF-8.
void PutUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 63));
  } else if (c < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 63));
    out += static_cast<char>(0x80 | (c & 63));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 63));
    out += static_cast<char>(0x80 | ((c >> 6) & 63));
    out += static_cast<char>(0x80 | (c & 63));
  }
}

// Decodes UTF-8 into code points; false on any malformed sequence.
bool DecodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    // n is the number of continuation bytes the lead byte announces, or -1 for a byte that cannot
    // start a sequence, such as a stray 0x80.
    int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0 || static_cast<size_t>(n) >= s.size() - i) return false;
    // The shift leaves just the payload bits of the lead byte: for n = 2 the mask is 0x0F, so 0xE2
    // contributes 2.
    uint32_t c = n == 0 ? b : b & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
      uint8_t t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 63);
    }
    // Rejects values coded in more bytes than they need and values above the Unicode range. C0 AF,
    // for example, decodes to 0x2F, which is below 0x80, so it does not pass as a slash.
    if ((n == 1 && c < 0x80) || (n == 2 && c < 0x800) || (n == 3 && (c < 0x10000 || c > 0x10FFFF))) return false;
    out.push_back(c);
    i += n + 1;
  }
  return true;
}

// Feeds the decoder the bytes from a start offset up to a limit, one buffer at a time. The buffer
// is borrowed from the caller and overwritten by the next call, so a chunk is valid only until
// then. A decoder that needs data past the limit is told the input has ended, which is how a
// budget-limited test is cut short.
class SourceInput : public QvPipeLib::QvInflateInput {
 public:
  SourceInput(QvZipScanSource& s, long long from, long long limit, std::vector<uint8_t>& buf)
      : s_(s), pos_(from), end_(limit), buf_(buf) {}
  bool Next(const uint8_t*& begin, const uint8_t*& end) override {
    if (pos_ >= end_) return false;
    size_t want = static_cast<size_t>(std::min<long long>(static_cast<long long>(buf_.size()), end_ - pos_));
    size_t got = s_.ReadAt(pos_, buf_.data(), want);
    if (got == 0) return false;
    pos_ += static_cast<long long>(got);
    begin = buf_.data();
    end = buf_.data() + got;
    return true;
  }

 private:
  QvZipScanSource& s_;
  long long pos_, end_;
  std::vector<uint8_t>& buf_;
};

// Discards decoded data and keeps just its CRC-32 and length, so a test needs no memory for the
// member's contents. Output of exactly the cap is accepted; the first byte beyond it ends decoding
// by an exception, which TestDeflate and PlainDataCrc turn into a failure.
class CrcOutput : public QvPipeLib::QvInflateOutput {
 public:
  explicit CrcOutput(uint64_t cap) : cap_(cap) {}
  void Write(const uint8_t* data, size_t size) override {
    crc = QvLib::QvCrc32Update(crc, data, size);
    count += size;
    // More output than the header promises: the candidate fails; stop decoding at once.
    if (count > cap_) throw QvLib::QvSevereError(7010);
  }
  uint32_t crc = 0;
  uint64_t count = 0;

 private:
  uint64_t cap_;
};

}  // namespace

// Copies what is available: a request running over the end is shortened, and an offset outside the
// data gives 0 rather than an error.
size_t QvZipMemoryScanSource::ReadAt(long long offset, void* buffer, size_t length) {
  if (offset < 0 || static_cast<unsigned long long>(offset) >= size_) return 0;
  size_t n = std::min(length, size_ - static_cast<size_t>(offset));
  std::memcpy(buffer, data_ + offset, n);
  return n;
}

QvZipFileScanSource::~QvZipFileScanSource() {
  if (fd_ >= 0) ::close(fd_);
}

// Accepts regular files only, since the scan needs a fixed size and reads at arbitrary offsets.
// The size is taken once here, so bytes appended later are not seen. On failure fd_ is -1 again
// and the destructor has nothing to close.
bool QvZipFileScanSource::Open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  size_ = st.st_size;
  return true;
}

// Loops until the request is filled, so a count below length means the end of the file was
// reached. pread takes its own offset and leaves the descriptor's position alone, which lets the
// walk and the worker threads read at the same time.
size_t QvZipFileScanSource::ReadAt(long long offset, void* buffer, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, length - done, offset + static_cast<long long>(done));
    if (n < 0 && errno == EINTR) continue;
    QvZipRejectIf(n < 0, 12);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// The scratch state of one testing thread: the walk owns one and each worker has its own. Buffer
// and decoder are reused from member to member, so two threads must not share a context.
struct QvZipScanner::TestContext {
  std::vector<uint8_t> io;
  std::unique_ptr<QvPipeLib::QvInflateCore> inflate;
  long long work = 0;  // bytes read
};

// Data tests run ahead of the walk. After each kept member the walk predicts the next few members from
// their headers alone (as if each test passed) and queues their tests; when the walk reaches a member
// and its header gives the same inputs, it takes the queued result (waiting for it if need be), else
// it tests as usual. A prediction that turns out wrong only costs the work of the queued tests.
class QvZipScanner::Ahead {
 public:
  // Shared by pointer between the queue, the map and the worker running it, so Predict can drop it
  // from both containers while its test is still going. The worker then finishes and its result
  // goes unread.
  struct Job {
    QvZipScanMember m;  // the fields a test reads, and its results
    long long limit = 0;
    int state = 0;  // 0 queued, 1 running, 2 done, 3 failed with an engine error, 4 cancelled
    QvZipDataCheck check = QvZipDataCheck::kFailed;
    uint64_t used = 0;
    long long work = 0;
  };

  Ahead(QvZipScanner& scanner, int threads) : s_(scanner) {
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }
  // Queued tests are dropped, but one already running is finished before join returns. The workers
  // use the scanner and its source, so both must outlive this object; Scan therefore destroys it
  // before returning or passing on an exception.
  ~Ahead() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
      for (auto& j : queue_) j->state = 4;
      queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  // Called after a member was kept with the position the walk goes on from.
  void Predict(long long from) {
    std::lock_guard<std::mutex> lock(mu_);
    // chain_ holds the positions at which the walk should resume if the predictions are right. A
    // position found there confirms the queued jobs, and the entries up to it are no longer
    // needed. Any other position means the walk went a different way, so everything queued is
    // cancelled and prediction starts afresh from there.
    if (!chain_.count(from)) {
      for (auto& j : queue_) j->state = 4;
      queue_.clear();
      jobs_.clear();
      chain_.clear();
      cursor_ = from;
    } else {
      chain_.erase(chain_.begin(), chain_.upper_bound(from));
    }
    // Two jobs per worker keep the threads busy without running far ahead: with 4 scan threads
    // there are 3 workers and up to 6 jobs not yet taken.
    const size_t want = workers_.size() * 2;
    int steps = 0;
    while (cursor_ >= 0 && Outstanding() < want && steps++ < 64) {
      // This moves the search window that the walk also uses, so Predict must stay on the walk's
      // thread. The lock does not protect the window.
      long long at = s_.FindSignature(cursor_, s_.size_, true, false, false);
      if (at < 0) {
        cursor_ = -1;
        break;
      }
      uint8_t f[kZipLocalFixedSize];
      if (s_.Read(at + 4, f, sizeof f) < sizeof f) {
        cursor_ = -1;
        break;
      }
      QvLocalHdr h;
      h.ProcessFixedLocalHeaderFromBuffer(f, sizeof f);
      const bool sizesKnown = !((h.flags & 8) && h.compressedSize == 0);
      const bool tested = (h.flags & 1) == 0 && (h.method == 0 || h.method == 8 || h.method == 9);
      const long long dataStart = at + 30 + h.nameLength + h.extraLength;
      // Only members whose sizes and data position follow from the fixed header alone are
      // predicted. A size of 0xFFFFFFFF needs the extra field, and an open size needs decoding. A
      // cursor of -1 stops prediction until the walk resumes at a position not in chain_.
      if (!PlausibleLocalHeader(h) || !sizesKnown || !tested || h.compressedSize == 0xFFFFFFFFu ||
          h.uncompressedSize == 0xFFFFFFFFu || h.nameLength >= 32768 ||
          dataStart + static_cast<long long>(h.compressedSize) > s_.size_) {
        cursor_ = -1;  // the walk decides from here
        break;
      }
      auto job = std::make_shared<Job>();
      job->m.local = h;
      job->m.headerOffset = at;
      job->m.dataStart = dataStart;
      job->m.compressedSize = h.compressedSize;
      job->m.uncompressedSize = h.uncompressedSize;
      job->m.crc32 = h.crc32;
      job->m.hadDescriptor = (h.flags & 8) != 0;
      // Predictions assume the whole file may be read. Once the walk's budget is spent it may pass
      // a smaller limit, and Take then refuses the job.
      job->limit = s_.size_;
      jobs_[at] = job;
      queue_.push_back(job);
      wake_.notify_one();
      long long next = dataStart + static_cast<long long>(h.compressedSize);
      if (job->m.hadDescriptor) {
        uint8_t d[4];
        // Steps over a descriptor in its 32-bit form: 4 bytes of signature and 12 of fields. If
        // the walk lands elsewhere, its position is missing from chain_ and the prediction is
        // rebuilt.
        next += s_.Read(next, d, 4) == 4 && QvZipLoad32(d) == kZipSigDescriptor ? 16 : 0;
      }
      cursor_ = next;
      chain_.insert(next);
    }
  }

  // The queued result for m tested within limit, or false.
  bool Take(QvZipScanMember& m, long long limit, QvZipDataCheck& check, uint64_t& used, long long& work) {
    std::unique_lock<std::mutex> lock(mu_);
    auto it = jobs_.find(m.headerOffset);
    if (it == jobs_.end()) return false;
    std::shared_ptr<Job> job = it->second;
    // The job leaves the map whether or not its result can be used, which frees a place for
    // Predict to fill.
    jobs_.erase(it);
    const QvZipScanMember& p = job->m;
    // Each input that affects the test must be equal, because the walk may have learnt more than
    // the fixed header showed, such as Zip64 sizes from the extra field or a descriptor found by
    // search.
    bool same = job->limit == limit && p.dataStart == m.dataStart && p.local.method == m.local.method &&
                p.local.flags == m.local.flags && p.compressedSize == m.compressedSize &&
                p.uncompressedSize == m.uncompressedSize && p.crc32 == m.crc32 && p.hadDescriptor == m.hadDescriptor &&
                p.zip64 == m.zip64 && !m.descriptorFound;
    // A job no worker has started is cancelled and tested by the walk itself, since waiting for a
    // busy worker would gain nothing. The worker that later dequeues it sees a state other than 0
    // and skips it.
    if (!same || job->state == 0 || job->state == 4) {
      job->state = 4;
      return false;
    }
    done_.wait(lock, [&] { return job->state >= 2; });
    if (job->state != 2) return false;
    check = job->check;
    used = job->used;
    work = job->work;
    // The test may have found a descriptor after the data. The walk's own copy of the member needs
    // these fields to compute where to resume.
    m.descriptorFound = p.descriptorFound;
    m.descriptorSize = p.descriptorSize;
    m.descriptorZip64 = p.descriptorZip64;
    return true;
  }

 private:
  size_t Outstanding() const { return jobs_.size(); }

  void Work() {
    TestContext ctx;
    ctx.io.assign(static_cast<size_t>(std::min<long long>(1 << 18, s_.size_ + 4)), 0);
    std::unique_lock<std::mutex> lock(mu_);
    while (true) {
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      std::shared_ptr<Job> job = queue_.front();
      queue_.pop_front();
      if (job->state != 0) continue;
      job->state = 1;
      // The test works on a private copy because it runs without the lock; the results are written
      // back once the lock is held again.
      QvZipScanMember m = job->m;
      const long long limit = job->limit;
      lock.unlock();
      int state = 2;
      uint64_t used = 0;
      QvZipDataCheck check = QvZipDataCheck::kFailed;
      ctx.work = 0;
      try {
        check = s_.TestBuiltIn(m, limit, used, ctx);
      } catch (const QvLib::QvError&) {
        state = 3;  // the walk tests again and meets the error itself
      }
      lock.lock();
      job->check = check;
      job->used = used;
      job->work = ctx.work;
      job->m.descriptorFound = m.descriptorFound;
      job->m.descriptorSize = m.descriptorSize;
      job->m.descriptorZip64 = m.descriptorZip64;
      job->state = state;
      done_.notify_all();
    }
  }

  QvZipScanner& s_;
  std::mutex mu_;
  std::condition_variable wake_, done_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::map<long long, std::shared_ptr<Job>> jobs_;
  std::set<long long> chain_;
  long long cursor_ = -1;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

QvZipScanner::QvZipScanner(QvZipScanSource& source) : source_(source) {}

QvZipScanner::~QvZipScanner() = default;

// Rates six properties at 0 to 100 points each; the callers require 450 of 600. One damaged field
// can thus be forgiven: an invalid date alone leaves 500. Two fields at 0 leave at most 400 and
// the header is refused, which filters out chance signatures inside compressed data.
int QvZipScanner::HeaderScore(uint16_t versionNeeded, uint16_t method, uint16_t dosTime, uint16_t dosDate,
                              uint32_t compressed, uint32_t uncompressed, uint16_t nameLength) {
  int points = 0;
  points += versionNeeded < 0x1500 ? 100 : versionNeeded < 0x1A00 ? 75 : 0;
  unsigned low = versionNeeded & 0xFF;
  points += low < 51 ? 100 : low < 64 ? 75 : 0;
  points += method <= 12 ? 100 : (method == 13 || method == 14 || (method >= 92 && method <= 99)) ? 75 : 0;
  points += ValidDosTime(dosTime, dosDate) ? 100 : 0;
  // Data that does not compress may grow a little. With 1,000 bytes uncompressed, a compressed
  // size of 1,080 earns 100 points, 1,500 earns 75 and 3,000 none. The sum wraps at 32 bits, so an
  // uncompressed size of 0xFFFFFFFF is handled by its own test below.
  if (compressed <= static_cast<uint32_t>(uncompressed + 100u))
    points += 100;
  else if (compressed <= static_cast<uint32_t>(uncompressed + 1000u) || compressed == 0xFFFFFFFFu ||
           uncompressed == 0xFFFFFFFFu)
    points += 75;
  points += nameLength < 261 ? 100 : nameLength < 32768 ? 75 : 0;
  return points;
}

bool QvZipScanner::PlausibleLocalHeader(const QvLocalHdr& h) {
  return HeaderScore(h.versionNeeded, h.method, h.dosTime, h.dosDate, h.compressedSize, h.uncompressedSize,
                     h.nameLength) >= 450;
}

bool QvZipScanner::PlausibleCentralHeader(const QvCentralHdr& h) {
  return HeaderScore(h.versionNeeded, h.method, h.dosTime, h.dosDate, h.compressedSize, h.uncompressedSize,
                     h.nameLength) >= 450;
}

// Bytes that form valid UTF-8 are taken as such even without the flag. Otherwise each byte becomes
// the code point of the same value, so a lone 0xE9 turns into U+00E9 and takes two bytes in the
// result. Leading slashes and backslashes are removed, so a name made only of them comes back
// empty and the caller must supply another.
std::string QvZipScanner::SafeName(const std::string& stored, bool utf8Flag) {
  std::vector<uint32_t> cps;
  bool asUtf8 = DecodeUtf8(stored, cps);
  if (!asUtf8 || (!utf8Flag && cps.size() == stored.size())) {
    // Not UTF-8 (or plain ASCII): each byte is one character of the single-byte set.
    cps.clear();
    for (unsigned char c : stored) cps.push_back(c);
  }
  std::string out;
  size_t i = 0;
  while (i < cps.size() && (cps[i] == '/' || cps[i] == '\\')) ++i;
  for (; i < cps.size(); ++i) {
    uint32_t c = cps[i];
    if (c == '\\') c = '/';
    // Control characters and these punctuation marks become underscores one for one, so "a?b"
    // turns into "a_b" and the name keeps its number of characters.
    if (c < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == '*' || c == '?' || c == 0x7F) c = '_';
    PutUtf8(out, c);
  }
  return out;
}

// Yields 0 bytes for an offset outside the file. Near the end the count can be short, so callers
// compare it with what they asked for. It touches no search state, which lets the workers call it
// too.
size_t QvZipScanner::Read(long long offset, void* buffer, size_t length) {
  if (offset < 0 || offset >= size_) return 0;
  return source_.ReadAt(offset, buffer, length);
}

void QvZipScanner::Note(int message, int level, std::vector<std::string> params) {
  QvZipScanNote note{message, level, std::move(params)};
  if (sink_) sink_(note);
  if (!result_) return;
  long long bytes = 64;
  for (const std::string& p : note.params) bytes += static_cast<long long>(p.size());
  // The sink has already received the note; this limit covers just the copies kept in the result.
  // Each is charged 64 bytes plus its parameters, up to 16 MiB plus the file size, so a file full
  // of false headers cannot make the list grow without bound.
  if (noteBytes_ + bytes > (16ll << 20) + size_) {
    ++result_->notesDropped;
    return;
  }
  noteBytes_ += bytes;
  result_->notes.push_back(std::move(note));
}

// The local-header signature after the candidate at pos, searched once and reused as the next candidate.
long long QvZipScanner::NextLocalAfter(long long pos) {
  if (nextFor_ != pos) {
    nextSig_ = FindSignature(pos + 4, size_, true, false, false);
    nextFor_ = pos;
  }
  return nextSig_;
}

// The offset of the next wanted signature in [from, limit), or -1.
long long QvZipScanner::FindSignature(long long from, long long limit, bool local, bool central, bool descriptor) {
  limit = std::min(limit, size_);
  long long pos = std::max<long long>(from, 0);
  while (pos + 4 <= limit) {
    if (pos < windowStart_ || pos + 4 > windowStart_ + static_cast<long long>(windowLength_)) {
      windowStart_ = pos;
      windowLength_ = Read(pos, window_.data(), window_.size());
      if (windowLength_ < 4) return -1;
    }
    const uint8_t* base = window_.data();
    size_t at = static_cast<size_t>(pos - windowStart_);
    size_t stop = std::min(windowLength_, static_cast<size_t>(limit - windowStart_));
    while (at + 4 <= stop) {
      // Looks for 'P' only where a full signature still fits before stop, so the 4-byte load below
      // stays inside the window.
      const void* hit = std::memchr(base + at, 'P', stop - at - 3);
      if (!hit) {
        // Keeps the last three bytes for the next round, as a signature may straddle two windows.
        // With a window of 1,048,576 bytes the search goes on at 1,048,573, and the refill starts
        // there.
        at = stop - 3;
        break;
      }
      at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - base);
      uint32_t sig = QvZipLoad32(base + at);
      if ((local && sig == kZipSigLocal) || (central && sig == kZipSigCentral) ||
          (descriptor && sig == kZipSigDescriptor))
        return windowStart_ + static_cast<long long>(at);
      ++at;
    }
    pos = windowStart_ + static_cast<long long>(at);
    if (windowStart_ + static_cast<long long>(windowLength_) >= size_ && at + 4 > windowLength_) return -1;
  }
  return -1;
}

// Walks from signature to signature. A kept member is skipped whole, so headers inside its data,
// as in a stored inner archive, are not taken for members. After a failed candidate the search
// resumes just behind its signature, so members within its supposed data can still be found.
QvZipScanResult QvZipScanner::Scan() {
  QvZipScanResult result;
  result_ = &result;
  size_ = source_.Size();
  window_.assign(static_cast<size_t>(std::min<long long>(static_cast<long long>(kWindow), size_ + 4)), 0);
  ctx_ = std::make_unique<TestContext>();
  ctx_->io.assign(static_cast<size_t>(std::min<long long>(1 << 18, size_ + 4)), 0);
  ahead_.reset();
  // The walk is one of the threads, hence one worker fewer. Workers run only the built-in tests,
  // so none are started when a custom tester is set, nor when the source does not allow concurrent
  // reads.
  if (threads_ > 1 && !tester_ && source_.ConcurrentReads()) ahead_ = std::make_unique<Ahead>(*this, threads_ - 1);
  windowStart_ = 0;
  windowLength_ = 0;
  // The default allows work of four times the file size plus 16 MiB: a 100 MiB file gets 416 MiB.
  // Only failed candidates are charged. When it is spent the scan continues, but ScanOne confines
  // each candidate to the space before the next signature, so overlapping false headers cannot
  // cause quadratic reading.
  if (budget_ < 0) budget_ = 4 * size_ + (16ll << 20);
  spent_ = 0;
  noteBytes_ = 0;
  nextFor_ = -1;
  synced_ = false;
  long long pos = 0;
  while (true) {
    long long at = FindSignature(pos, size_, true, false, false);
    if (at < 0) break;
    ++result.candidates;
    candidateWork_ = 0;
    bool kept = false;
    try {
      kept = ScanOne(at, result);
    } catch (const GiveUp& g) {
      // The flag is set when the data, not just the header, proved bad. The distance to the last
      // member is then no longer reported as a plain gap.
      if (g.forgetSync) synced_ = false;
      spent_ += candidateWork_;
    } catch (...) {
      // The workers are joined before the exception leaves, and result_ is cleared because it
      // points to a local of this function.
      ahead_.reset();
      result_ = nullptr;
      throw;
    }
    if (progress_) progress_(std::min(kept ? nextScan_ : at + 4, size_), size_);
    if (kept) {
      pos = nextScan_;
      if (ahead_) ahead_->Predict(pos);
    } else if (nextFor_ == at) {
      // The next candidate is known already.
      if (nextSig_ < 0) break;
      pos = nextSig_;
    } else {
      pos = at + 4;
    }
  }
  result_ = nullptr;
  ahead_.reset();
  return result;
}

// Judges one candidate: header, name, extra fields, then data. It returns true with the member
// stored and nextScan_ set, or throws GiveUp; it does not return false. Only on success is
// anything added to the members, so a failed candidate leaves just its notes and its work count.
bool QvZipScanner::ScanOne(long long pos, QvZipScanResult& result) {
  QvZipScanMember m;
  uint8_t fixed[kZipLocalFixedSize];
  if (Read(pos + 4, fixed, sizeof fixed) < sizeof fixed) throw GiveUp{false};
  m.local.ProcessFixedLocalHeaderFromBuffer(fixed, sizeof fixed);
  m.local.location = QvZipFileLocation{};
  m.headerOffset = pos;
  if (!PlausibleLocalHeader(m.local)) throw GiveUp{false};

  // Once the budget is spent, a header whose name and extra area run over the next signature is not read.
  if (spent_ >= budget_) {
    long long next = NextLocalAfter(pos);
    if (next >= 0 && pos + 30 + m.local.nameLength + m.local.extraLength > next) throw GiveUp{false};
  }
  candidateWork_ += 30 + m.local.nameLength + m.local.extraLength;

  const long long number = static_cast<long long>(result.members.size()) + 1;
  if (result.members.empty() && pos != 0) Note(kMsgExtraBytes, 10, {std::to_string(pos)});
  m.compressedSize = m.local.compressedSize;
  m.uncompressedSize = m.local.uncompressedSize;
  m.crc32 = m.local.crc32;

  if (!result.members.empty()) {
    const QvZipScanMember& last = result.members.back();
    long long g = pos - (last.headerOffset + 30 + static_cast<long long>(last.local.name.size()) +
                         static_cast<long long>(last.local.extra.size()) + last.descriptorSize);
    if (synced_ && g != static_cast<long long>(last.compressedSize))
      Note(kMsgSkipGap, 10, {std::to_string(g - static_cast<long long>(last.compressedSize))});
    else if (!synced_ && g < static_cast<long long>(last.compressedSize))
      Note(kMsgInconsistent, 10, {std::to_string(last.compressedSize)});
  }

  // The name.
  const uint16_t nameLength = m.local.nameLength, extraLength = m.local.extraLength;
  // Taken before the name and extra area are rewritten, so it remains the header's length in the
  // damaged file.
  m.oldHeaderLength = 30 + nameLength + extraLength;
  char madeUp[32];
  // The number is one more than the members kept so far, padded to two digits: the seventh member
  // becomes "!!file07.dat".
  std::snprintf(madeUp, sizeof madeUp, "!!file%.2lld.dat", number);
  const std::string numberText = "#" + std::to_string(number);
  std::string stored;
  auto madeUpName = [&](int message) {
    Note(message, 10, {numberText});
    Note(kMsgMadeUpName, 10, {madeUp});
    stored = madeUp;
  };
  if (nameLength == 0) {
    madeUpName(kMsgZeroName);
  } else if (nameLength >= 32768) {
    madeUpName(kMsgLongName);
  } else {
    stored.resize(nameLength);
    if (Read(pos + 30, stored.data(), nameLength) < nameLength) {
      madeUpName(kMsgShortName);
      m.fixedName = madeUp;
      Note(kMsgSkipping, 30, {m.fixedName});
      throw GiveUp{false};
    }
  }
  const bool utf8Flag = (m.local.flags & 0x0800) != 0;
  std::string safe = SafeName(stored, utf8Flag);
  if (safe.empty()) safe = madeUp;
  m.local.name = safe;
  m.local.nameLength = static_cast<uint16_t>(std::min<size_t>(safe.size(), 0xFFFF));
  if (m.local.name.size() > 0xFFFF) m.local.name.resize(0xFFFF);
  // The safe name is UTF-8; mark it so whenever it is not plain ASCII.
  if (std::any_of(safe.begin(), safe.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    m.local.flags |= 0x0800;
  m.fixedName = m.local.name;
  Note(kMsgScanning, 10, {m.fixedName});

  auto giveUp = [&](bool forget) {
    Note(kMsgSkipping, 30, {m.fixedName});
    throw GiveUp{forget};
  };

  // The local extra fields: a bounded walk; a short field gives the candidate up.
  std::string extra(extraLength, '\0');
  if (extraLength && Read(pos + 30 + nameLength, extra.data(), extraLength) < extraLength) {
    Note(kMsgBadExtra, 10, {""});
    giveUp(false);
  }
  std::string kept;
  bool haveAes = false;
  {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(extra.data());
    size_t left = extra.size();
    while (left >= 4) {
      uint16_t id = QvZipLoad16(p), len = QvZipLoad16(p + 2);
      if (static_cast<size_t>(len) + 4 > left) {
        Note(kMsgBadExtra, 10, {""});
        giveUp(false);
      }
      const uint8_t* d = p + 4;
      bool drop = false;
      // The Unicode name field counts only if its CRC matches the stored name bytes, which shows
      // it still belongs to this name. The CRC is taken over the raw bytes, not the cleaned name.
      // The result goes to fixedName, while local.name keeps the name made from the header.
      if (id == 0x7075 && len >= 5 && d[0] == 1) {
        uint32_t check = QvZipLoad32(d + 1);
        if (check == QvLib::QvCrc32Update(0, stored.data(), stored.size()) && len > 5) {
          std::string u(reinterpret_cast<const char*>(d + 5), len - 5);
          std::string s = SafeName(u, true);
          if (!s.empty()) {
            m.fixedName = s;
            m.unicodeName = true;
          }
        }
      } else if (id == 0x0001 && !m.zip64) {
        m.zip64 = true;
        drop = true;
        if ((m.local.versionNeeded & 0xFF) >= 45 && len == 16) {
          if (m.local.uncompressedSize == 0xFFFFFFFFu) m.uncompressedSize = QvZipLoad64(d);
          if (m.local.compressedSize == 0xFFFFFFFFu) m.compressedSize = QvZipLoad64(d + 8);
        }
      } else if (id == 0x9901) {
        haveAes = true;
      }
      if (!drop) kept.append(reinterpret_cast<const char*>(p), len + 4);
      p += len + 4;
      left -= len + 4;
    }
    if (left) kept.append(reinterpret_cast<const char*>(p), left);  // a filler the walk cannot name
  }
  m.local.extra = kept;
  m.local.extraLength = static_cast<uint16_t>(kept.size());
  // Uses the lengths from the damaged header, not those of the rewritten name and extras, because
  // the data's position in the file has not moved.
  m.dataStart = pos + 30 + nameLength + extraLength;
  if (nameLength >= 32768) m.dataStart = pos + 30 + nameLength + extraLength;
  if (m.dataStart > size_) giveUp(false);

  // Encryption consistency.
  const bool encrypted = (m.local.flags & 1) != 0;
  if (encrypted && m.local.method == 99 && !haveAes) {
    Note(kMsgNoCryptInfo, 10, {""});
    giveUp(false);
  }
  // The AES extra field outweighs the method number: an encrypted member carrying it is treated as
  // method 99.
  if (encrypted && m.local.method != 99 && haveAes) m.local.method = 99;

  // How far the data may reach: the whole file while the budget lasts, else the next signature.
  long long limit = size_;
  if (spent_ >= budget_) {
    // A descriptor may stand at that signature: leave room for it.
    long long next = FindSignature(m.dataStart, size_, true, true, true);
    // 24 bytes hold the longest descriptor: 4 of signature, 4 of CRC and two 8-byte sizes.
    limit = next < 0 ? size_ : std::min(size_, next + 24);
  }

  m.hadDescriptor = (m.local.flags & 8) != 0;
  const bool deflate = m.local.method == 8 || m.local.method == 9;
  // A Deflate stream marks its own end, so its test finds the size by decoding. Other methods have
  // no such mark here, and the descriptor has to be located first.
  if (m.hadDescriptor && !deflate && m.local.compressedSize == 0) {
    if (!FindDescriptorBySignature(m, limit)) giveUp(true);
  }

  uint64_t used = 0;
  QvZipDataCheck check = TestData(m, limit, used);
  if (check == QvZipDataCheck::kFailed) giveUp(true);
  // The decoder's count of consumed bytes outweighs the header. If the header says 500 but the
  // stream ended after 480 and its CRC and length were right, 480 is recorded and the walk resumes
  // from there.
  if (used > 0 && used != m.compressedSize) {
    Note(kMsgSizeFixed, 10, {std::to_string(m.compressedSize), std::to_string(used)});
    m.compressedSize = used;
  }
  if (m.compressedSize > static_cast<uint64_t>(size_ - m.dataStart)) giveUp(true);
  m.check = check;
  // The final sizes and CRC go into the header itself, so the bit announcing a descriptor is
  // cleared. If either size needs 64 bits, both 32-bit fields are set to 0xFFFFFFFF and zip64 is
  // turned on; the real values remain in the member.
  m.local.flags &= static_cast<uint16_t>(~8u);
  m.local.crc32 = m.crc32;
  bool big = m.compressedSize >= 0xFFFFFFFFull || m.uncompressedSize >= 0xFFFFFFFFull;
  m.local.compressedSize = big ? 0xFFFFFFFFu : static_cast<uint32_t>(m.compressedSize);
  m.local.uncompressedSize = big ? 0xFFFFFFFFu : static_cast<uint32_t>(m.uncompressedSize);
  m.zip64 = m.zip64 || big;
  // The resume position covers data and descriptor. It has to be computed before m is moved into
  // the result.
  nextScan_ = m.dataStart + static_cast<long long>(m.compressedSize) + m.descriptorSize;
  synced_ = true;
  result.members.push_back(std::move(m));
  if (memberSink_) memberSink_(result.members.back());
  return true;
}

// A descriptor after data of unknown size: the first descriptor signature whose compressed size is the
// distance from the data start.
bool QvZipScanner::FindDescriptorBySignature(QvZipScanMember& m, long long limit) {
  const int length = m.zip64 ? 20 : 12;
  long long from = m.dataStart;
  while (true) {
    long long at = FindSignature(from, limit, false, false, true);
    if (at < 0) return false;
    candidateWork_ += at + 4 - from;
    uint8_t d[20];
    if (Read(at + 4, d, length) < static_cast<size_t>(length)) return false;
    uint64_t c = m.zip64 ? QvZipLoad64(d + 4) : QvZipLoad32(d + 4);
    uint64_t u = m.zip64 ? QvZipLoad64(d + 12) : QvZipLoad32(d + 8);
    if (static_cast<uint64_t>(at - m.dataStart) == c) {
      m.crc32 = QvZipLoad32(d);
      m.compressedSize = c;
      m.uncompressedSize = u;
      m.descriptorFound = true;
      m.descriptorZip64 = m.zip64;
      m.descriptorSize = 4 + length;
      return true;
    }
    from = at + 4;
  }
}

// Asks in turn the encrypted tester, the general tester, the queued results and the built-in test;
// the first real verdict wins. A tester answering kUntested passes the member on, and used is
// reset because it may have been written. A queued test's work is charged like a local one, so
// threads do not stretch the budget.
QvZipDataCheck QvZipScanner::TestData(QvZipScanMember& m, long long limit, uint64_t& used) {
  if (encryptedTester_ && (m.local.flags & 1)) {
    QvZipDataCheck c = encryptedTester_(m, source_, limit, used);
    if (c != QvZipDataCheck::kUntested) return c;
    used = 0;
  }
  if (tester_) {
    QvZipDataCheck c = tester_(m, source_, limit, used);
    if (c != QvZipDataCheck::kUntested) return c;
    used = 0;
  }
  if (ahead_) {
    QvZipDataCheck check;
    long long work = 0;
    if (ahead_->Take(m, limit, check, used, work)) {
      candidateWork_ += work;
      return check;
    }
  }
  ctx_->work = 0;
  QvZipDataCheck check = TestBuiltIn(m, limit, used, *ctx_);
  candidateWork_ += ctx_->work;
  return check;
}

// Runs on the workers as well as on the walk, so everything it calls may change only m, used and
// ctx, never the scanner's own fields.
QvZipDataCheck QvZipScanner::TestBuiltIn(QvZipScanMember& m, long long limit, uint64_t& used, TestContext& ctx) {
  const bool encrypted = (m.local.flags & 1) != 0;
  if (!encrypted && m.local.method == 0) return TestStored(m, limit, ctx);
  if (!encrypted && (m.local.method == 8 || m.local.method == 9))
    return TestDeflate(m, limit, used, m.local.method == 9, ctx);
  // Not tested here: the stored size must at least fit in the file.
  if (m.hadDescriptor && m.compressedSize == 0 && !m.descriptorFound) return QvZipDataCheck::kFailed;
  if (m.compressedSize > static_cast<uint64_t>(limit - m.dataStart)) return QvZipDataCheck::kFailed;
  return QvZipDataCheck::kUntested;
}

// Stored data has equal sizes by definition, so a mismatch fails without reading. An empty member
// skips the loop and passes only if its recorded CRC is 0.
QvZipDataCheck QvZipScanner::TestStored(QvZipScanMember& m, long long limit, TestContext& ctx) {
  if (m.compressedSize != m.uncompressedSize) return QvZipDataCheck::kFailed;
  if (m.compressedSize > static_cast<uint64_t>(limit - m.dataStart)) return QvZipDataCheck::kFailed;
  std::vector<uint8_t>& buf = ctx.io;
  uint32_t crc = 0;
  long long at = m.dataStart, left = static_cast<long long>(m.compressedSize);
  while (left > 0) {
    size_t want = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(buf.size())));
    size_t got = Read(at, buf.data(), want);
    ctx.work += static_cast<long long>(got);
    if (got != want) return QvZipDataCheck::kFailed;
    crc = QvLib::QvCrc32Update(crc, buf.data(), got);
    at += static_cast<long long>(got);
    left -= static_cast<long long>(got);
  }
  return crc == m.crc32 ? QvZipDataCheck::kPassed : QvZipDataCheck::kFailed;
}

// The same decoding for data already in memory, without comparing anything: true means the data
// could be decoded within maxSize, and crc and size are set only then. Methods other than 0, 8 and
// 9 give false.
bool QvZipScanner::PlainDataCrc(uint16_t method, const void* data, size_t length, uint64_t maxSize, uint32_t& crc,
                                uint64_t& size) {
  if (method == 0) {
    if (length > maxSize) return false;
    crc = QvLib::QvCrc32Update(0, data, length);
    size = length;
    return true;
  }
  if (method != 8 && method != 9) return false;
  QvZipMemoryScanSource src(data, length);
  std::vector<uint8_t> io(1 << 18);
  SourceInput in(src, 0, static_cast<long long>(length), io);
  CrcOutput out(maxSize);
  QvPipeLib::QvInflateCore core(method == 9 ? QvPipeLib::kDeflate64 : QvPipeLib::kDeflate);
  try {
    core.Run(in, out);
  } catch (const QvLib::QvError&) {
    return false;
  }
  crc = out.crc;
  size = out.count;
  return true;
}

QvZipDataCheck QvZipScanner::TestDeflate(QvZipScanMember& m, long long limit, uint64_t& used, bool deflate64,
                                         TestContext& ctx) {
  // The sizes are open only if the header left them to a descriptor and none has been located. An
  // open size cannot be checked against the header, so the descriptor behind the stream must
  // confirm it.
  const bool sizesKnown = !(m.hadDescriptor && m.local.compressedSize == 0 && !m.descriptorFound);
  // Decoding never needs to produce more than the header promises; with the sizes open, at most the
  // format's largest expansion of the bytes present.
  long long room = std::max<long long>(limit - m.dataStart, 0);
  uint64_t cap = sizesKnown ? m.uncompressedSize : static_cast<uint64_t>(room) * 1032u + 1024u;
  SourceInput in(source_, m.dataStart, limit, ctx.io);
  CrcOutput out(cap);
  const QvPipeLib::DeflateType type = deflate64 ? QvPipeLib::kDeflate64 : QvPipeLib::kDeflate;
  if (!ctx.inflate)
    ctx.inflate = std::make_unique<QvPipeLib::QvInflateCore>(type);
  else
    ctx.inflate->Reset(type);
  QvPipeLib::QvInflateCore& core = *ctx.inflate;
  try {
    core.Run(in, out);
  } catch (const QvLib::QvError&) {
    // A failed decode is charged too; such candidates are exactly what the budget is meant to
    // limit.
    ctx.work += static_cast<long long>(core.BytesIn());
    return QvZipDataCheck::kFailed;
  }
  ctx.work += static_cast<long long>(core.BytesIn());
  used = core.BytesIn();
  if (!sizesKnown) {
    // The descriptor follows the stream, with or without its signature, in either form.
    long long at = m.dataStart + static_cast<long long>(used);
    uint8_t d[24] = {};
    size_t got = Read(at, d, sizeof d);
    bool sig = got >= 4 && QvZipLoad32(d) == kZipSigDescriptor;
    const uint8_t* r = sig ? d + 4 : d;
    size_t have = got >= (sig ? 4u : 0u) ? got - (sig ? 4 : 0) : 0;
    bool found = false;
    // CRC, compressed and uncompressed size must all agree with what was decoded. That makes a
    // descriptor without a signature recognisable, as its position is known from where the stream
    // ended. The four accepted lengths are 12 and 20 bytes, or 16 and 24 with the signature.
    if (have >= 12 && QvZipLoad32(r) == out.crc && QvZipLoad32(r + 4) == static_cast<uint32_t>(used) &&
        QvZipLoad32(r + 8) == static_cast<uint32_t>(out.count)) {
      m.descriptorSize = (sig ? 4 : 0) + 12;
      m.descriptorZip64 = false;
      found = true;
    } else if (have >= 20 && QvZipLoad32(r) == out.crc && QvZipLoad64(r + 4) == used &&
               QvZipLoad64(r + 12) == out.count) {
      m.descriptorSize = (sig ? 4 : 0) + 20;
      m.descriptorZip64 = true;
      found = true;
    }
    if (!found) return QvZipDataCheck::kFailed;
    m.descriptorFound = true;
    m.crc32 = out.crc;
    m.compressedSize = used;
    m.uncompressedSize = out.count;
    return QvZipDataCheck::kPassed;
  }
  // The compressed size is not compared here: the consumed count goes back through used, and
  // ScanOne corrects the member if the two differ.
  if (out.crc != m.crc32 || out.count != m.uncompressedSize) return QvZipDataCheck::kFailed;
  if (m.hadDescriptor && !m.descriptorFound) {
    // Sizes were in the header, a descriptor may still follow the data.
    long long at = m.dataStart + static_cast<long long>(used);
    uint8_t d[4];
    // Only the signature is checked, since the header's values have already been confirmed.
    // Counting the descriptor's 16 or 24 bytes lets the walk resume behind it.
    if (Read(at, d, 4) == 4 && QvZipLoad32(d) == kZipSigDescriptor) {
      m.descriptorFound = true;
      m.descriptorSize = m.zip64 ? 24 : 16;
      m.descriptorZip64 = m.zip64;
    }
  }
  return QvZipDataCheck::kPassed;
}

}  // namespace QvArcLib
