// Times the foundation's text paths on one buffer: UTF-8 to wide and back (beside python3's
// bytes.decode / str.encode of the same bytes, which it runs for the ratio), copying strings that share
// a block, and file-name comparison. Run by hand: qvlib_text_bench [megabytes].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "QvLib/FidString.h"
#include "QvLib/QvUTF.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Keeps the shortest of the rounds, since other work on the machine can only make a round longer.
// The work f is repeated on the same captured variables, so f has to reset its own output at the
// start.
template <class F>
double Best(F f, int rounds = 3) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - t0));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  size_t mb = argc > 1 ? size_t(std::atoi(argv[1])) : 32;
  // Mixed text: mostly ASCII with accented letters and some emoji, like file names and comments.
  std::mt19937 rng(1);
  // The eight pieces match the modulo 8 below and cover UTF-8 sequences of one to four bytes.
  const char* pieces[] = {"file", "name", " ", "/", ".txt", "caf\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  std::string text;
  while (text.size() < mb << 20) text += pieces[rng() % 8];
  // mkstemp writes the final name over the X's, so this must be a writable array; the Python
  // command and unlink use that name.
  char path[] = "/tmp/qv_text_bench_XXXXXX";
  int fd = mkstemp(path);
  FILE* f = fdopen(fd, "wb");
  fwrite(text.data(), 1, text.size(), f);
  // Closing flushes the buffered bytes, which must be in the file before Python opens it.
  fclose(f);

  std::wstring wide;
  double dec = Best([&] {
    wide.clear();
    UTFConvert::Utf8ToWide(text.data(), text.size(), wide, UTFConvert::lenientConversion);
  });
  std::string back;
  double enc = Best([&] {
    back.clear();
    UTFConvert::WideToUtf8(wide.data(), wide.size(), back);
  });
  if (back != text) std::fprintf(stderr, "round trip failed\n");

  // Python reads the file before its clock starts and takes the best of three rounds, as Best
  // does. The line breaks are needed because a for statement cannot follow a semicolon.
  std::string cmd = std::string("python3 -c \"import time,sys; b=open('") + path +
                    "','rb').read(); r=[]\nfor _ in range(3):\n t=time.perf_counter(); s=b.decode('utf-8'); "
                    "d=time.perf_counter()-t; t=time.perf_counter(); s.encode('utf-8'); "
                    "r.append((d, time.perf_counter()-t))\nprint(min(x[0] for x in r), min(x[1] for x in r))\"";
  double pyDec = 0, pyEnc = 0;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    // Without python3 the shell still starts but prints no numbers; zeros then make the report
    // show 0 instead of dividing by them.
    if (std::fscanf(p, "%lf %lf", &pyDec, &pyEnc) != 2) pyDec = pyEnc = 0;
    pclose(p);
  }
  unlink(path);
  double mbs = double(text.size()) / (1 << 20);
  // The ratio is Python's time over this code's, so 0.04 s against 0.02 s prints 2.00, and above 1
  // means faster than Python.
  std::printf("UTF-8 -> wide: %8.1f MB/s   python3 decode: %8.1f MB/s   ratio %.2f\n", mbs / dec,
              pyDec > 0 ? mbs / pyDec : 0, pyDec > 0 ? pyDec / dec : 0);
  std::printf("wide -> UTF-8: %8.1f MB/s   python3 encode: %8.1f MB/s   ratio %.2f\n", mbs / enc,
              pyEnc > 0 ? mbs / pyEnc : 0, pyEnc > 0 ? pyEnc / enc : 0);

  QvLib::FidString name(L"Documents/Projects/Quova/Read Me First.txt");
  std::vector<QvLib::FidString> copies(1000);
  // 1000 passes over 1000 strings make a million assignments, so 0.005 s prints as 5.0 ns each.
  double copy = Best([&] {
    for (int r = 0; r < 1000; ++r)
      for (auto& c : copies) c = name;
  });
  std::printf("FidString copy (shared block): %.1f ns each\n", copy * 1e9 / 1e6);
  QvLib::FidString other(L"documents\\projects\\quova\\read me first.TXT");
  int equal = 0;
  // Summing the results and printing them below keeps the comparisons from being dropped as unused
  // work.
  double cmp = Best([&] {
    for (int r = 0; r < 1000000; ++r) equal += name == other;
  });
  std::printf("FidString file-name equality (42 chars): %.1f ns each (%d)\n", cmp * 1e9 / 1e6, equal > 0);
  return 0;
}
