// A Cancel reaches a Zip member while it is decoded, whatever its method: the run reports its percentage
// within the member, stops at the next buffer once aborted, answers "interrupted" and leaves no partial
// file; a whole run's percentages climb within the member and never pass 100. The archives hold one
// large member, written by 7z in the methods it writes and by the engine in the others. The other
// formats' decoders stop within the member too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "qvengine/QvArcOptions.h"
#include "qvengine/QvArcSupportInfo.h"
#include "qvengine/QvArchive.h"
#include "qvengine/QvArchiveDelegate.h"
#include "qvengine/QvArchiveFactory.h"

namespace fs = std::filesystem;

namespace {

// Records the percentages told (from any thread) and, when asked to, aborts the run at the first one
// short of the end, as a Cancel does.
struct Watcher : QvArchiveDelegate {
  Watcher(QvArchive* a, bool cancel) : archive(a), cancel(cancel) {}
  void operationPercentComplete(QvArchive&, int64_t percent) override {
    {
      std::lock_guard<std::mutex> l(mutex);
      reports.push_back(percent);
    }
    if (cancel && percent > 0 && percent < 100 && !asked.exchange(true)) archive->abort();
  }
  QvArchive* archive;
  const bool cancel;
  std::atomic<bool> asked{false};
  std::mutex mutex;
  std::vector<int64_t> reports;
};

class CancelLargeMember : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string t = (fs::temp_directory_path() / "qvcancelXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    ::setenv("QV_ENGINE_BIN_PATH", QV_BINARY_DIR "/lib", 1);
    // 12 MiB of words and noise: every method takes many buffers over it, and even its Deflate stream
    // is too large to be decoded in one piece.
    fs::create_directories(dir_ + "/src");
    std::ofstream out(dir_ + "/src/big.bin", std::ios::binary);
    std::mt19937 random(7);
    std::string chunk;
    for (int i = 0; i < 12 * 16; ++i) {
      chunk.clear();
      for (int j = 0; j < 65536; ++j) chunk += (i % 3 == 0) ? char(random()) : char('a' + random() % 7);
      out << chunk;
    }
    out.close();
    struct Peer {
      const char* name;
      const char* method;
    };
    for (Peer p : {Peer{"store.zip", "Copy"}, Peer{"deflate.zip", "Deflate"}, Peer{"deflate64.zip", "Deflate64"},
                   Peer{"bzip2.zip", "BZip2"}, Peer{"lzma.zip", "LZMA"}, Peer{"ppmd.zip", "PPMd"}}) {
      const std::string cmd = "cd '" + dir_ + "/src' && 7z a -bd -tzip -mx=1 -mm=" + p.method + " ../" + p.name +
                              " big.bin >/dev/null";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      zips_.push_back(dir_ + "/" + p.name);
    }
    // The methods 7z does not write in a Zip archive: the engine's own add (xz, zstd).
    for (auto [option, name] : {std::pair{10, "xz.zip"}, std::pair{12, "zstd.zip"}}) {
      const std::string path = dir_ + "/" + name;
      auto a = QvArchiveFactory::archiveWithName(path, std::string("zip"));
      ASSERT_NE(a, nullptr);
      QvArcAddOptions options;
      options.setCompressionMethod(option);
      options.setCompressionLevel(1);
      options.includeFile(dir_ + "/src/big.bin", std::optional<std::string>(dir_ + "/src"), false);
      QvErrorRef error;
      ASSERT_TRUE(a->addFiles(options, &error)) << name << ": " << (error ? error->code() : 0);
      zips_.push_back(path);
    }
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Extracts every member of `archive` into a new folder, with the watcher as the delegate.
  static bool Extract(const std::string& archive, bool cancel, Watcher*& watcher, QvErrorRef& error,
                      std::string& out) {
    auto a = QvArchiveFactory::archiveWithName(archive, std::string("zip"));
    EXPECT_NE(a, nullptr);
    if (!a) return false;
    static std::vector<std::unique_ptr<Watcher>> watchers;
    watchers.push_back(std::make_unique<Watcher>(a.get(), cancel));
    watcher = watchers.back().get();
    a->setDelegate(watcher);
    EXPECT_TRUE(a->loadWithPassword(std::nullopt, &error));
    out = archive + (cancel ? ".cancelled" : ".whole");
    QvArcExtractOptions options;
    options.setExtractTo(out);
    options.setProcessAllFiles(true);
    const bool extracted = a->extractFilesWithOptions(options, &error);
    a->setDelegate(nullptr);
    return extracted;
  }

  static std::string dir_;
  static std::vector<std::string> zips_;
};

std::string CancelLargeMember::dir_;
std::vector<std::string> CancelLargeMember::zips_;

TEST_F(CancelLargeMember, StopsWithinTheMemberUnderEveryMethodAndLeavesNoPartialFile) {
  for (const std::string& zip : zips_) {
    SCOPED_TRACE(zip);
    Watcher* watcher = nullptr;
    QvErrorRef error;
    std::string out;
    const bool extracted = Extract(zip, true, watcher, error, out);
    EXPECT_TRUE(watcher->asked) << "no percentage within the member";
    EXPECT_FALSE(extracted);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 8);
    EXPECT_FALSE(fs::exists(out + "/big.bin")) << "the partial file stayed";
  }
}

TEST_F(CancelLargeMember, ProgressClimbsWithinTheMemberAndEndsAtAHundred) {
  for (const std::string& zip : {zips_[1], zips_[3]}) {
    SCOPED_TRACE(zip);
    Watcher* watcher = nullptr;
    QvErrorRef error;
    std::string out;
    ASSERT_TRUE(Extract(zip, false, watcher, error, out)) << (error ? error->code() : 0);
    EXPECT_EQ(fs::file_size(out + "/big.bin"), fs::file_size(dir_ + "/src/big.bin"));
    std::lock_guard<std::mutex> l(watcher->mutex);
    const std::vector<int64_t>& told = watcher->reports;
    int within = 0;
    for (size_t i = 0; i < told.size(); ++i) {
      EXPECT_LE(told[i], 100);
      if (i > 0) {
        EXPECT_GE(told[i], told[i - 1]) << "the bar moved back";
      }
      within += told[i] > 0 && told[i] < 100;
    }
    EXPECT_GE(within, 1) << "the bar did not follow the bytes of the member";
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), 100);
  }
}


// The other formats, written by their peers: a Cancel sent once the output file is there stops the
// decoder within the member and leaves no partial file.
TEST_F(CancelLargeMember, OtherFormatsStopWithinTheMember) {
  const std::string src = dir_ + "/src";
  // Plain tar only copies: its member is four times as large, so that the copy is still going when
  // the Cancel comes.
  ASSERT_EQ(std::system(("cd '" + src + "' && 7z a -bd -mx=1 ../big.7z big.bin >/dev/null && "
                         "tar cf - big.bin | gzip -1 > ../big.tar.gz && tar cf - big.bin | bzip2 -1 > ../big.tar.bz2 && "
                         "tar cf - big.bin | xz -1 > ../big.tar.xz && gzip -1 -c big.bin > ../big.bin.gz && "
                         "bzip2 -1 -c big.bin > ../big.bin.bz2 && xz -1 -c big.bin > ../big.bin.xz && "
                         "lha aq ../big.lzh big.bin && cat big.bin big.bin big.bin big.bin > huge.bin && "
                         "tar cf ../huge.tar huge.bin && rm huge.bin")
                            .c_str()),
            0);
  struct Case {
    const char* archive;
    const char* member;
  };
  for (Case c : {Case{"big.7z", "big.bin"}, Case{"big.tar.gz", "big.tar"}, Case{"big.tar.bz2", "big.tar"},
                 Case{"big.tar.xz", "big.tar"}, Case{"big.bin.gz", "big.bin"}, Case{"big.bin.bz2", "big.bin"},
                 Case{"big.bin.xz", "big.bin"}, Case{"huge.tar", "huge.bin"}, Case{"big.lzh", "big.bin"}}) {
    const std::string path = dir_ + "/" + c.archive;
    SCOPED_TRACE(path);
    auto a = QvArchiveFactory::archiveWithName(path, QvArchiveFactory::detectArchiveTypeAtPath(path));
    ASSERT_NE(a, nullptr);
    QvErrorRef error;
    ASSERT_TRUE(a->loadWithPassword(std::nullopt, &error));
    const std::string out = path + ".out";
    QvArcExtractOptions options;
    options.setExtractTo(out);
    if (auto info = a->supportInfo(); info && info->supportsExtractProcessAllFiles()) options.setProcessAllFiles(true);
    std::atomic<bool> done{false};
    std::thread cancel([&] {
      while (!done && !fs::exists(out + "/" + c.member)) std::this_thread::sleep_for(std::chrono::microseconds(200));
      a->abort();
    });
    const bool extracted = a->extractFilesWithOptions(options, &error);
    done = true;
    cancel.join();
    EXPECT_FALSE(extracted);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 8);
    EXPECT_FALSE(fs::exists(out + "/" + c.member)) << "the partial file stayed";
  }
}

}  // namespace
