// Digest and cipher throughput in memory, one stream each: CRC-32, CRC-64, SHA-1, SHA-256 on the
// accelerated and the portable kernels, and the Zip AES-256 and traditional encryption nodes in a real
// pipe (encrypt, then decrypt with authentication). Prints "name seconds MB/s" lines, best of three.
// Usage: qv_crypto_bench FILE
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "QvLib/QvCrc32.h"
#include "QvLib/QvDigestCpu.h"
#include "QvLib/QvDigestCrc64.h"
#include "QvLib/QvDigestSha1.h"
#include "QvLib/QvDigestSha256.h"
#include "QvLib/QvString.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvAesDecrypt.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvAesEncrypt.h"
#include "QvPipeLib/LinkNodes/DESCrypt/QvStdEncryptor.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvPipe.h"

using namespace QvPipeLib;

namespace {

double Best(const std::function<void()>& f) {
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  return best;
}

// Sends a memory block in 8 MiB pieces; the nodes and their streams are reused between runs, so
// the pipe costs one copy into its buffers and no allocation.
class BenchSource : public QvSourceNode {
 public:
  // Only the vector's address is kept, so the caller's data must outlive the runs.
  explicit BenchSource(const std::vector<uint8_t>& d) : m_data(&d), m_out(GetDataStream()) {}
  void Use(const std::vector<uint8_t>& d) { m_data = &d; }
  void Reset() {
    QvSourceNode::Reset();
    m_out.Reset();
  }
  void operator()() override {
    try {
      for (size_t pos = 0; pos < m_data->size();) {
        // A 20 MiB block goes out as 8, 8 and 4 MiB; an empty one skips the loop and only
        // finalizes the stream.
        size_t n = std::min<size_t>(8 << 20, m_data->size() - pos);
        m_out.WriteBytes(m_data->data() + pos, static_cast<unsigned long>(n));
        pos += n;
      }
      m_out.Finalize();
    } catch (...) {
      // The stream is closed on failure too, by the call that cannot throw, so the first exception
      // is the one that reaches the caller.
      m_out.FinalizeNoThrow();
      throw;
    }
  }

 private:
  const std::vector<uint8_t>* m_data;
  QvBufStream m_out;
};

// Keeps the output (copied once, as an archive writer would) and counts it.
class BenchSink : public QvTargetNode {
 public:
  std::vector<uint8_t> data;
  void operator()() override {
    // Each run builds a new pipe, so the source stream is fetched again here and not once in a
    // constructor.
    m_in.SetDataStream(GetSourceDataStream());
    // clear() keeps the vector's capacity, so growing it costs time mainly in the first run, which
    // the best of three can drop.
    data.clear();
    unsigned char* p;
    // A count of zero ends the loop. The bytes are copied out before ReadSkip gives them up.
    while (unsigned long n = m_in.ReadQueue(p, QvBufStream::kAll, 0)) {
      data.insert(data.end(), p, p + n);
      m_in.ReadSkip(n);
    }
  }

 private:
  QvBufStream m_in;
};

class GoOn : public QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return true; }
};

// The pipe lives for one run, while the nodes belong to the caller and are reused. Only the source
// is reset here; the link must be reset beforehand, since each cipher takes its own arguments.
void RunPipe(BenchSource& src, QvLinkNode& link, BenchSink& sink) {
  src.Reset();
  QvPipe pipe(src);
  pipe.AddNode(link);
  pipe.SetTargetNode(sink);
  GoOn go;
  pipe.Execute(go);
}

// MB means 1,000,000 bytes: 100,000,000 bytes in 0.05 s print as 2000.0 MB/s.
void Report(const char* name, double s, size_t bytes) { std::printf("%-28s %8.4f s %9.1f MB/s\n", name, s, bytes / s / 1e6); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::ifstream f(argv[1], std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t n = data.size();
  std::printf("# %zu bytes; clmul %d vpclmul %d sha-ni %d aes-ni %d\n", n, QvLib::QvCpuHasClmul(),
              QvLib::QvCpuHasVpclmul(), QvLib::QvCpuHasShaNi(), QvLib::QvCpuHasAesNi());
  // Being volatile, it forces the CRC results to be stored, so the compiler cannot drop the calls
  // as unused.
  volatile uint64_t checksum = 0;
  for (int portable = 0; portable < 2; ++portable) {
    QvLib::QvCpuForcePortable(portable != 0);
    const char* tag = portable ? " (portable)" : "";
    char name[64];
    std::snprintf(name, sizeof name, "crc32%s", tag);
    Report(name, Best([&] { checksum = QvLib::QvCrc32Update(0, data.data(), n); }), n);
    std::snprintf(name, sizeof name, "crc64%s", tag);
    Report(name, Best([&] { checksum = QvLib::QvCrc64Update(0, data.data(), n); }), n);
    std::snprintf(name, sizeof name, "sha1%s", tag);
    Report(name, Best([&] {
             QvLib::QvDigestSha1 d;
             d.Update(data.data(), n);
             d.Final();
           }),
           n);
    std::snprintf(name, sizeof name, "sha256%s", tag);
    Report(name, Best([&] {
             QvLib::QvDigestSha256 d;
             d.Update(data.data(), n);
             d.Final();
           }),
           n);
  }
  // The last pass left the portable kernels forced; without this call the cipher nodes below would
  // be timed under that setting.
  QvLib::QvCpuForcePortable(false);

  const QvLib::QvString pw(L"benchmark password");
  BenchSource src(data);
  BenchSink sink;
  std::vector<uint8_t> enc;
  // 16 bytes of salt, then the 2-byte password verifier, as the decryptor is given them below.
  unsigned char header[18];
  QvAesEncrypt aesEnc(pw, 256);
  Report("aes256 encrypt node", Best([&] {
           aesEnc.Reset(pw, 256);
           // Every run fetches the header again, so the one that remains belongs to the last run,
           // as does the output in sink.data. The two must match for decryption.
           aesEnc.GetEncryptionHeaderData(header, sizeof header);
           src.Use(data);
           RunPipe(src, aesEnc, sink);
         }),
         n);
  // A copy is needed because the decrypt runs clear sink.data while the source is still reading
  // the encrypted bytes.
  enc = sink.data;
  // The node appends a 10-byte authentication code: 1000 bytes in give 1010 out.
  bool ok = enc.size() == n + 10;
  QvAesDecrypt aesDec(0);
  Report("aes256 decrypt+auth node", Best([&] {
           // The size passed covers header, data and authentication code: for 1000 bytes of input,
           // 18 + 1010 = 1028.
           aesDec.Reset(static_cast<long long>(enc.size() + 18));
           aesDec.SetKeySize(256);
           aesDec.SetSALTInfo(reinterpret_cast<const char*>(header), 16);
           aesDec.SetPwVerifierInfo(reinterpret_cast<const char*>(header) + 16, 2);
           aesDec.ValidatePassword(pw);
           src.Use(enc);
           RunPipe(src, aesDec, sink);
           // Collected over all three runs, so one failure is enough to fail the program. Content
           // is judged by the authentication code, and only the length is compared.
           ok = ok && aesDec.IsAuthenticationOK() && sink.data.size() == n;
         }),
         n);
  unsigned char sh[12];
  QvStdEncryptor stdEnc(pw, 0x12345678);
  Report("traditional encrypt node", Best([&] {
           stdEnc.Reset(pw, 0x12345678);
           stdEnc.GetEncryptionHeaderData(sh, 12);
           src.Use(data);
           RunPipe(src, stdEnc, sink);
         }),
         n);
  enc = sink.data;
  QvStdDecryptor stdDec(0x12345678);
  Report("traditional decrypt node", Best([&] {
           stdDec.Reset(0x12345678);
           stdDec.SetHeaderInfo(reinterpret_cast<const char*>(sh), 12);
           stdDec.ValidatePassword(pw);
           src.Use(enc);
           RunPipe(src, stdDec, sink);
           // This format carries no authentication code, so the decrypted bytes themselves are
           // compared with the input.
           ok = ok && sink.data == data;
         }),
         n);
  std::printf("# round trips %s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
