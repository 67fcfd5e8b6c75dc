// The disc burner against the real xorriso, writing image files: the status it reports as xorriso's
// lines come, the image read back by xorriso itself (volume name, only the archive on top, its bytes),
// the measured size against the written image, a failed run and a cancelled one (no file left either
// way), a full file system of the test's own (unshare), and the readings of xorriso's lines and of the
// kernel's writer list. A disc writer cannot be reached here.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "platform/DiscBurner.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/RandomFile.h"

using namespace quova;
using State = DiscBurner::State;

namespace {

// `code` stays -1 when the program did not start or ended by a crash, so a test can tell either
// from an exit code of the program's own.
struct Ran {
  int code = -1;
  QString out;
};

// Starts the program without a shell, so a name with spaces stays one argument. Error output is
// merged into `out`, because callers search the same text for results and for messages such as
// "unshare:".
Ran run(const QString& program, const QStringList& args) {
  Ran r;
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForStarted(10000)) return r;
  p.waitForFinished(120000);
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAll());
  return r;
}

bool haveXorriso() { return !QStandardPaths::findExecutable("xorriso").isEmpty(); }

// An existing folder is no error and keeps its contents, so asking twice for one name gives the
// same place.
QString folder(const QString& name) {
  const QString path = qvtest::TestRoot() + "/" + name;
  QDir().mkpath(path);
  return path;
}

// Hidden files are listed too, so a temporary file with a leading dot that a burn left behind
// would fail the checks for no file.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

// Runs a burn to its end, recording each status.
struct Recorded {
  // A state is added only when it differs from the last one, while `percents` takes a value at
  // each status in Writing, repeats included.
  QList<State> states;
  QList<int> percents;
  State end = State::Idle;
};

// Connects both signals before the start, so that a status sent from within burnToImage is
// recorded too, then runs the event loop until `finished` comes. An `end` still Idle means it
// never came.
Recorded burnImage(DiscBurner& burner, const QString& image, const QString& file, std::function<void()> onFirstWrite = {}) {
  Recorded r;
  bool done = false;
  QObject::connect(&burner, &DiscBurner::statusChanged, [&] {
    if (r.states.isEmpty() || r.states.last() != burner.state()) r.states << burner.state();
    if (burner.state() == State::Writing) {
      r.percents << burner.percent();
      // Runs inside the statusChanged handler. The percent is added first, so a status sent from
      // within the callback finds a larger count and cannot run it again.
      if (onFirstWrite && r.percents.size() == 1) onFirstWrite();
    }
  });
  QObject::connect(&burner, &DiscBurner::finished, [&](State s) {
    r.end = s;
    done = true;
  });
  // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which a function returning
  // Recorded cannot do.
  EXPECT_TRUE(burner.burnToImage(image, file));
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 120000));
  return r;
}

}  // namespace

TEST(DiscBurnerLines, ReadsProgressMediumAndSizeAndTheReasonOfAFailure) {
  // The fraction is cut off, not rounded: 5.6% reads as 5. Update lines without "Writing:" have no
  // percent, which is distinct from 0.
  const std::pair<const char*, std::optional<int>> lines[] = {
      {"xorriso : UPDATE : Writing:       8192s    5.6%   fifo 100%  buf  50%", 5},
      {"xorriso : UPDATE : Writing:     118747s   81.0%   fifo  99%  buf  50%  151.1xD", 81},
      {"xorriso : UPDATE :       1 files added in 1 seconds", std::nullopt},
      {"Media summary: 0 sessions, 0 data blocks, 0 data, 72.4g free", std::nullopt},
  };
  for (const auto& [line, percent] : lines) EXPECT_EQ(DiscBurner::writingPercent(line), percent) << line;

  const DiscMedium blank = DiscBurner::parseMedium(
      "I:1: Media current: DVD+RW\nI:1: Media status : is blank\nR:1: Media space  : 2295104s\n");
  EXPECT_TRUE(blank.present);
  EXPECT_TRUE(blank.blank);
  EXPECT_EQ(blank.type, "DVD+RW");
  // Space is counted in blocks of 2048 bytes: 2295104 of them are 4700372992 bytes, more than 32
  // bits hold, hence the LL.
  EXPECT_EQ(blank.freeBytes, 2295104LL * 2048);
  // Odd space lines give no room, never a wrapped or negative count.
  for (const char* odd : {"R:1: Media space  :\n", "R:1: Media space  : s\n", "R:1: Media space  : -5s\n",
                          "R:1: Media space  : 9223372036854775807s\n", "R:1: Media space  : 99999999999999999999s\n"})
    EXPECT_EQ(DiscBurner::parseMedium(QByteArray("I:1: Media current: DVD+RW\n") + odd).freeBytes, 0) << odd;
  // This count times 2048 would overflow 64 bits. An unreadable image size is -1, where unreadable
  // free space is 0; the same size without a packet prefix ("R:1:") is still read, as 12s shows.
  EXPECT_EQ(DiscBurner::parseImageSize("Image size   : 9223372036854775807s\n"), -1);
  EXPECT_EQ(DiscBurner::parseImageSize("Image size   : 12s\n"), 12 * 2048);
  const DiscMedium written = DiscBurner::parseMedium("R:1: Media current: CD-R\nR:1: Media status : is written , is closed\n");
  EXPECT_TRUE(written.present);
  EXPECT_FALSE(written.blank);
  // "is not present" stands where the medium's type would, and must not be taken for a type.
  const DiscMedium none = DiscBurner::parseMedium("I:1: Media current: is not present\nI:1: Media status : is not present\n");
  EXPECT_FALSE(none.present);
  EXPECT_FALSE(none.blank);

  EXPECT_EQ(DiscBurner::parseImageSize("R:1: Image size   : 1696s\n"), 1696 * 2048);
  EXPECT_EQ(DiscBurner::parseImageSize("nothing"), -1);
  // The reason loses its prefix, program name and severity, and comes before the exit code, which
  // is named only when no message explains the failure, as in the next check.
  EXPECT_EQ(DiscBurner::failureReason("I:1: libburn : SORRY : Write error\nI:1: xorriso : FAILURE : Cannot write\n", 32),
            "Cannot write");
  EXPECT_EQ(DiscBurner::failureReason("", 5), "xorriso ended with code 5");
}

TEST(DiscBurnerLines, TheArgumentVectorsKeepNamesWhole) {
  const QString evil = "/tmp/a b; rm -rf ~/x.zip";
  EXPECT_EQ(DiscBurner::burnArguments("/dev/sr0", evil, "a b; rm -rf ~/x.zip"),
            (QStringList{"-abort_on", "FAILURE", "-pkt_output", "on", "-outdev", "/dev/sr0", "-volid",
                         "Quova created disc", "-joliet", "on", "-map", evil, "/a b; rm -rf ~/x.zip", "-commit"}));
  const QStringList size = DiscBurner::sizeArguments("stdio:/x", "/f", "f");
  // Rolling back at the end drops the mapped file unwritten, so measuring never changes the
  // target; a -commit among these arguments would write it.
  EXPECT_EQ(size.mid(size.size() - 2), (QStringList{"-print_size", "-rollback_end"}));
  EXPECT_FALSE(size.contains("-commit"));
}

TEST(DiscBurnerWriters, TheKernelsOpticalDevicesInDeviceOrderWithTheirNames) {
  const QString sys = folder("sys");
  // Only the sr entries count as writers, so sda must be missing below. sr1 and sr10 get no vendor
  // or model file and are therefore named by their device path.
  for (const char* n : {"sr10", "sr1", "sda", "sr0"}) QDir().mkpath(sys + "/" + n + "/device");
  QFile v(sys + "/sr0/device/vendor"), m(sys + "/sr0/device/model");
  ASSERT_TRUE(v.open(QIODevice::WriteOnly) && m.open(QIODevice::WriteOnly));
  v.write("HL-DT-ST\n");
  m.write("DVDRAM GH24NSD1  \n");
  // Closing flushes the buffered text; before that attachedWriters could read empty files.
  v.close(), m.close();
  const QList<DiscWriter> w = DiscBurner::attachedWriters(sys);
  ASSERT_EQ(w.size(), 3);
  EXPECT_EQ(w[0].device, "/dev/sr0");
  EXPECT_EQ(w[0].name, "HL-DT-ST DVDRAM GH24NSD1");
  EXPECT_EQ(w[1].device, "/dev/sr1");
  EXPECT_EQ(w[1].name, "/dev/sr1");
  EXPECT_EQ(w[2].device, "/dev/sr10");
  EXPECT_TRUE(DiscBurner::attachedWriters(folder("nothing")).isEmpty());
}

TEST(DiscBurnerImage, WritesTheArchiveOnAVolumeOfItsOwnAndReadsBackByteForByte) {
  if (!haveXorriso()) GTEST_SKIP() << "xorriso is not installed";
  const QString dir = folder("burn");
  const QString zip = dir + "/photos 2026.zip";
  ASSERT_TRUE(qvtest::WriteRandomFile(zip, 24 << 20));
  const QString image = folder("out") + "/photos.iso";
  { QFile old(image); ASSERT_TRUE(old.open(QIODevice::WriteOnly)); old.write("old image"); }

  DiscBurner burner;
  qint64 measured = 0;
  bool measuredDone = false;
  // The answer comes through the event loop and the callback writes to locals, so the wait below
  // must end before they are used.
  burner.measure({}, QFileInfo(image).path(), zip, [&](qint64 bytes, const QString& error) {
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    measured = bytes;
    measuredDone = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return measuredDone; }, 60000));
  EXPECT_EQ(filesIn(QFileInfo(image).path()), QStringList{"photos.iso"}) << "the measure leaves nothing behind";

  const Recorded r = burnImage(burner, image, zip);
  ASSERT_EQ(r.end, State::Done) << burner.error().toStdString();
  // Repeats are already collapsed, so three entries mean three changes of state. Writing itself is
  // not demanded, and an empty percent list also counts as sorted.
  ASSERT_GE(r.states.size(), 3);
  EXPECT_EQ(r.states.first(), State::Preparing);
  EXPECT_EQ(r.states.last(), State::Done);
  EXPECT_TRUE(r.states.contains(State::Finishing));
  EXPECT_TRUE(std::is_sorted(r.percents.begin(), r.percents.end()));
  EXPECT_EQ(burner.mediaType(), "stdio file, overwriteable");
  EXPECT_EQ(filesIn(QFileInfo(image).path()), QStringList{"photos.iso"}) << "no hidden file is left";
  EXPECT_EQ(QFileInfo(image).size(), measured) << "the measure is the image's size";

  const Ran pvd = run("xorriso", {"-indev", image, "-pvd_info"});
  EXPECT_TRUE(pvd.out.contains("Volume Id    : Quova created disc")) << pvd.out.toStdString();
  const Ran found = run("xorriso", {"-indev", image, "-find", "/", "-type", "f"});
  QStringList listed;
  // xorriso prints found paths in single quotes; this drops its messages, which share the merged
  // output.
  for (const QString& l : found.out.split('\n'))
    if (l.startsWith('\'')) listed << l;
  EXPECT_EQ(listed, QStringList{"'/photos 2026.zip'"}) << found.out.toStdString();
  const QString back = folder("back") + "/x.zip";
  // xorriso takes its commands in order, and -osirrox must allow copying out to disk before
  // -extract asks for it.
  EXPECT_EQ(run("xorriso", {"-osirrox", "on", "-indev", image, "-extract", "/photos 2026.zip", back}).code, 0);
  EXPECT_EQ(run("cmp", {zip, back}).code, 0);
  if (!QStandardPaths::findExecutable("bsdtar").isEmpty()) {
    EXPECT_EQ(run("bsdtar", {"tf", image}).out.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^[^.]")),
              QStringList{"photos 2026.zip"});
  }
}

TEST(DiscBurnerImage, AFailedRunGivesXorrisosReasonAndLeavesNoFile) {
  if (!haveXorriso()) GTEST_SKIP() << "xorriso is not installed";
  const QString out = folder("out");
  DiscBurner burner;
  // gone.zip is never made. The start still succeeds, as burnImage expects, and the failure
  // arrives through `finished`.
  const Recorded r = burnImage(burner, out + "/x.iso", folder("src") + "/gone.zip");
  EXPECT_EQ(r.end, State::Failed);
  EXPECT_FALSE(burner.error().isEmpty());
  // That beginning is failureReason's fallback, so finding it would mean xorriso's own message was
  // not picked up.
  EXPECT_FALSE(burner.error().startsWith("xorriso ended")) << burner.error().toStdString();
  EXPECT_TRUE(filesIn(out).isEmpty()) << filesIn(out).join(',').toStdString();

  // The program is set for the class, not for one burner, so it is put back before the checks, or
  // later tests would run the missing one.
  DiscBurner::setProgram(folder("bin") + "/no-xorriso");
  DiscBurner missing;
  const Recorded m = burnImage(missing, out + "/y.iso", out + "/y.zip");
  DiscBurner::setProgram({});
  EXPECT_EQ(m.end, State::Failed);
  EXPECT_TRUE(filesIn(out).isEmpty());
}

TEST(DiscBurnerImage, CancelAtTheFirstProgressEndsXorrisoAndLeavesNoFile) {
  if (!haveXorriso()) GTEST_SKIP() << "xorriso is not installed";
  const QString src = folder("src");
  {
    QFile big(src + "/big.zip");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(1) << 30));  // sparse: read fast, written in full
  }
  const QString out = folder("out");
  DiscBurner burner;
  // The cancel is called from within the burner's own signal, so cancel() has to work while
  // statusChanged is still being delivered.
  const Recorded r = burnImage(burner, out + "/big.iso", src + "/big.zip", [&] { burner.cancel(); });
  EXPECT_EQ(r.end, State::Cancelled);
  EXPECT_FALSE(burner.isBurning());
  EXPECT_TRUE(filesIn(out).isEmpty()) << filesIn(out).join(',').toStdString();
}

// A 4 MiB tmpfs in a mount namespace of the test's own: a 5 MiB archive does not fit, and the burn
// fails with xorriso's reason, leaving nothing.
TEST(DiscBurnerFullDisk, AnImageThatDoesNotFitFailsAndLeavesNothing) {
  if (!haveXorriso()) GTEST_SKIP() << "xorriso is not installed";
  // The test runs in two passes: without the variable it starts this same binary under unshare,
  // with it the code below runs inside the namespace, where the small file system is visible.
  if (qEnvironmentVariableIsEmpty("QV_BURN_FULL_DISK")) {
    if (QStandardPaths::findExecutable("unshare").isEmpty()) GTEST_SKIP() << "unshare is not installed";
    const QString mountPoint = folder("tmpfs");
    // The paths go in as $0 and $1, so the shell never parses them. Exit code 77 marks a failed
    // mount, and exec lets the inner test's own result come back as the exit code.
    const Ran r = run("unshare", {"-rm", "sh", "-c",
                                  "mount -t tmpfs -o size=4m none \"$0\" || exit 77; QV_BURN_TMPFS=\"$0\" "
                                  "QV_BURN_FULL_DISK=1 exec \"$1\" --gtest_filter=DiscBurnerFullDisk.*",
                                  mountPoint, QCoreApplication::applicationFilePath()});
    if (r.code == 77 || r.code == -1 || r.out.contains("unshare:")) GTEST_SKIP() << "no tmpfs of our own: " << r.out.toStdString();
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    return;
  }
  const QString disk = qEnvironmentVariable("QV_BURN_TMPFS");
  // The archive lies outside the tmpfs, so creating it succeeds and only the image meets the
  // limit: 5242880 bytes against 4194304.
  const QString zip = folder("src") + "/big.zip";
  ASSERT_TRUE(qvtest::WriteRandomFile(zip, 5 << 20));
  DiscBurner burner;
  const Recorded r = burnImage(burner, disk + "/big.iso", zip);
  EXPECT_EQ(r.end, State::Failed);
  EXPECT_FALSE(burner.error().isEmpty());
  EXPECT_TRUE(filesIn(disk).isEmpty()) << filesIn(disk).join(',').toStdString();
}
