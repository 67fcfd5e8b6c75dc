// xorriso with -pkt_output on prefixes each line with its channel ("R:1: ", "I:1: "); the lines are
// read without it.
#include "platform/DiscBurner.h"

#include <algorithm>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace quova {

namespace {

// Drives xorriso as a child process for three jobs: asking a medium, measuring a layout and
// burning. The first two go through runXorriso, which gathers the whole output and hands it over
// once at the end, so they may run beside a burn. A burn has its own process in process_, which is
// non-null exactly while it runs. Its output passes through readLines and handleLine into the
// state and percentage, and both ways it can end meet in ended. The parsing functions work on text
// alone and need no process.
QString g_program;

// Turns "R:1: Media current: CD-R" into "Media current: CD-R", so that callers can test how a line
// starts. The pattern is anchored, so similar text further along stays, and a line without a
// prefix is only trimmed.
QString withoutChannel(QString line) {
  static const QRegularExpression channel(QStringLiteral("^[RIM]:\\d: ?"));
  line.remove(channel);
  return line.trimmed();
}

// An unreadable file gives an empty string, which attachedWriters takes as a missing vendor or
// model. Runs of padding blanks shrink to one.
QString readSys(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).simplified();
}

// Runs xorriso with the arguments; done(output, exit code, -1 when it did not start or crashed) on the
// main thread. The process belongs to the owner until it ends.
void runXorriso(QObject* owner, const QStringList& args, std::function<void(const QByteArray&, int)> done) {
  auto* p = new QProcess(owner);
  // With both channels merged, failureReason finds a message whichever of them it was printed on.
  p->setProcessChannelMode(QProcess::MergedChannels);
  QObject::connect(p, &QProcess::finished, owner, [p, done](int code, QProcess::ExitStatus status) {
    const QByteArray out = p->readAll();
    // The process is the sender of the signal being handled, so it is deleted later and not here.
    p->deleteLater();
    if (done) done(out, status == QProcess::NormalExit ? code : -1);
  });
  QObject::connect(p, &QProcess::errorOccurred, owner, [p, done](QProcess::ProcessError e) {
    // A crash raises this signal and then finished as well, whereas a failed start raises this one
    // only. Letting just the failed start through makes done run once per run.
    if (e != QProcess::FailedToStart) return;
    p->deleteLater();
    if (done) done(QByteArray("xorriso could not be started"), -1);
  });
  p->start(DiscBurner::program(), args);
}

// A new hidden file in the folder, made with O_EXCL ("" when none could be made).
QString makeHiddenFile(const QString& folder, const QString& name) {
  for (int i = 0; i < 100; ++i) {
    // The process id times 100 plus the try keeps the names of two live processes apart. Process
    // 1234 on its first try for "disc.iso" gets 123400, in base 36 "2n7s", hence
    // ".disc.iso.2n7s.part".
    const QString path = QDir(folder).filePath(QStringLiteral(".%1.%2.part").arg(name).arg(QString::number(qint64(getpid()) * 100 + i, 36)));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      // The empty file stays on disk, and removing it is up to the caller.
      return path;
    }
    // Only a name already taken is worth another try. Callers build their error text from errno.
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace

DiscBurner::DiscBurner(QObject* parent) : QObject(parent) {}

DiscBurner::~DiscBurner() {
  // The burn's process and those of the queries are all children of this object, so one search
  // finds them.
  for (QProcess* p : findChildren<QProcess*>()) {
    // Disconnected first, since waiting below can emit finished, and its handlers would then work
    // on a burner being destroyed.
    p->disconnect();
    p->kill();
    p->waitForFinished(2000);
    delete p;
  }
  process_ = nullptr;
  // The files go only after the processes were killed and waited for, so that xorriso is not still
  // writing to them.
  if (!work_.isEmpty()) QFile::remove(work_);
  for (const QString& probe : probes_) QFile::remove(probe);
}

QString DiscBurner::program() { return g_program.isEmpty() ? QStringLiteral("xorriso") : g_program; }
void DiscBurner::setProgram(const QString& program) { g_program = program; }

QList<DiscWriter> DiscBurner::attachedWriters(const QString& blockFolder) {
  QList<DiscWriter> writers;
  QStringList names = QDir(blockFolder).entryList({QStringLiteral("sr*")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
  // Sorted by number, as sr10 would come before sr2 in text order.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.mid(2).toInt() < b.mid(2).toInt(); });
  for (const QString& n : names) {
    const QString base = blockFolder + '/' + n + "/device/";
    const QString name = (readSys(base + "vendor") + ' ' + readSys(base + "model")).trimmed();
    writers << DiscWriter{"/dev/" + n, name.isEmpty() ? "/dev/" + n : name};
  }
  return writers;
}

// xorriso carries out its commands in the order given, so the volume id, Joliet and the mapped
// file must come before -commit. That command must also stay last, because sizeArguments cuts off
// the last element.
QStringList DiscBurner::burnArguments(const QString& target, const QString& file, const QString& name) {
  return {"-abort_on", "FAILURE", "-pkt_output", "on", "-outdev", target, "-volid", volumeId(),
          "-joliet",   "on",      "-map",        file, "/" + name, "-commit"};
}

QStringList DiscBurner::sizeArguments(const QString& target, const QString& file, const QString& name) {
  QStringList args = burnArguments(target, file, name);
  args.removeLast();
  return args << "-print_size" << "-rollback_end";
}

QStringList DiscBurner::mediumArguments(const QString& device) {
  return {"-abort_on", "FAILURE", "-pkt_output", "on", "-outdev", device, "-toc", "-tell_media_space"};
}

std::optional<int> DiscBurner::writingPercent(const QString& line) {
  // The lazy match takes the first number followed by a percent sign: "UPDATE : Writing: 1000s
  // 37.5% fifo 100%" gives 37.5, returned as 37, and the fifo's figure is passed over.
  static const QRegularExpression writing(QStringLiteral("UPDATE\\s*:\\s*Writing:.*?(\\d+(?:\\.\\d+)?)%"));
  const QRegularExpressionMatch m = writing.match(line);
  if (!m.hasMatch()) return std::nullopt;
  return std::clamp(int(m.captured(1).toDouble()), 0, 100);
}

namespace {
// A sector count as xorriso prints it, in bytes; -1 for anything that is not a count a disc can have.
qint64 sectorBytes(const QString& text) {
  bool ok = false;
  const qint64 sectors = text.toLongLong(&ok);
  // Comparing with the quotient before multiplying keeps the product from overflowing.
  if (!ok || sectors < 0 || sectors > std::numeric_limits<qint64>::max() / DiscBurner::kSectorBytes) return -1;
  return sectors * DiscBurner::kSectorBytes;
}
}  // namespace

DiscMedium DiscBurner::parseMedium(const QByteArray& output) {
  DiscMedium medium;
  for (const QByteArray& raw : output.split('\n')) {
    const QString line = withoutChannel(QString::fromUtf8(raw));
    if (line.startsWith("Media current:")) {
      // "Media current:" and "Media space  :" are both 14 characters long, hence the 14 in both
      // branches.
      medium.type = line.mid(14).trimmed();
      medium.present = medium.type != "is not present" && !medium.type.isEmpty();
    } else if (line.startsWith("Media status :")) {
      medium.blank = line.contains("is blank");
      if (line.contains("is not present")) medium.present = false;
    } else if (line.startsWith("Media space  :")) {
      QString sectors = line.mid(14).trimmed();  // "2295104s"
      if (sectors.endsWith('s')) sectors.chop(1);
      // 2295104 sectors become 4700372992 bytes. A count that cannot be read comes back as -1 and
      // is stored as no room at all.
      medium.freeBytes = std::max<qint64>(0, sectorBytes(sectors));
    }
  }
  if (!medium.present) medium.blank = false;
  return medium;
}

qint64 DiscBurner::parseImageSize(const QByteArray& output) {
  static const QRegularExpression size(QStringLiteral("Image size\\s*:\\s*(\\d+)s"));
  const QRegularExpressionMatch m = size.match(QString::fromUtf8(output));
  return m.hasMatch() ? sectorBytes(m.captured(1)) : -1;
}

QString DiscBurner::failureReason(const QByteArray& output, int exitCode) {
  QString reason;
  for (const QByteArray& raw : output.split('\n')) {
    const QString line = withoutChannel(QString::fromUtf8(raw));
    for (const char* kind : {"FAILURE : ", "SORRY : ", "FATAL : "}) {
      const int at = line.indexOf(QLatin1String(kind));
      // Each match overwrites the one before, so the last message of the output is the one
      // reported.
      if (at >= 0) reason = line.mid(at + int(qstrlen(kind))).trimmed();
    }
  }
  if (!reason.isEmpty()) return reason;
  return exitCode < 0 ? QStringLiteral("xorriso could not be run") : QStringLiteral("xorriso ended with code %1").arg(exitCode);
}

void DiscBurner::askMedium(const QString& device, std::function<void(const DiscMedium&)> done) {
  runXorriso(this, mediumArguments(device), [done](const QByteArray& out, int code) {
    DiscMedium m = parseMedium(out);
    if (code != 0) {
      // A failed run voids what its lines said about a medium, so a caller never sees a present
      // medium together with an error.
      m.present = m.blank = false;
      m.error = failureReason(out, code);
    }
    if (done) done(m);
  });
}

void DiscBurner::measure(const QString& device, const QString& imageFolder, const QString& file,
                         std::function<void(qint64, const QString&)> done) {
  const QString name = QFileInfo(file).fileName();
  // An image is measured as it will be written: into a new, empty file of that folder.
  QString probe;
  if (device.isEmpty()) {
    probe = makeHiddenFile(imageFolder, "size");
    if (probe.isEmpty()) {
      // On this path done runs before measure returns.
      if (done) done(-1, QString::fromLocal8Bit(strerror(errno)));
      return;
    }
  }
  const QString target = device.isEmpty() ? "stdio:" + probe : device;
  // Noted before the run starts, so that the destructor can remove the file if the run never
  // reports back.
  if (!probe.isEmpty()) probes_ << probe;
  runXorriso(this, sizeArguments(target, file, name), [this, probe, done](const QByteArray& out, int code) {
    if (!probe.isEmpty()) {
      QFile::remove(probe);
      probes_.removeAll(probe);
    }
    const qint64 bytes = parseImageSize(out);
    if (code != 0 || bytes < 0) {
      if (done) done(-1, failureReason(out, code));
      return;
    }
    if (done) done(bytes, {});
  });
}

bool DiscBurner::burnToWriter(const QString& device, const QString& file) {
  if (process_) return false;
  image_.clear();
  return start(device, file);
}

bool DiscBurner::burnToImage(const QString& imagePath, const QString& file) {
  if (process_) return false;
  const QFileInfo info(imagePath);
  // Staying in the target's folder keeps both names on one file system, which the final rename
  // needs.
  work_ = makeHiddenFile(info.absolutePath(), info.fileName());
  if (work_.isEmpty()) {
    error_ = QString::fromLocal8Bit(strerror(errno));
    setState(State::Failed);
    emit finished(state_);
    // True means only that no other burn was in the way. This failure has already been reported
    // through finished, so a caller must connect before calling.
    return true;
  }
  image_ = info.absoluteFilePath();
  return start("stdio:" + work_, file);
}

bool DiscBurner::start(const QString& target, const QString& file) {
  cancelled_ = false;
  percent_ = -1;
  // ended fills in a reason only where error_ is empty, so an old one would hide the new failure.
  error_.clear();
  mediaType_.clear();
  pending_.clear();
  output_.clear();
  process_ = new QProcess(this);
  process_->setProcessChannelMode(QProcess::MergedChannels);
  connect(process_, &QProcess::readyRead, this, &DiscBurner::readLines);
  connect(process_, &QProcess::finished, this,
          [this](int code, QProcess::ExitStatus status) { ended(code, status != QProcess::NormalExit); });
  connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) ended(-1, true);
  });
  // Set before the start, because a start that fails at once would otherwise have its Failed state
  // overwritten.
  setState(State::Preparing);
  process_->start(program(), burnArguments(target, file, QFileInfo(file).fileName()));
  return true;
}

void DiscBurner::readLines() {
  if (!process_) return;
  const QByteArray chunk = process_->readAll();
  // output_ keeps everything for failureReason, while pending_ holds only the unfinished last
  // line. A chunk ending in "UPDATE : Wri" waits there for its rest, and decoding whole lines
  // keeps a UTF-8 character split between chunks intact.
  output_ += chunk;
  pending_ += chunk;
  int nl;
  while ((nl = pending_.indexOf('\n')) >= 0) {
    handleLine(withoutChannel(QString::fromUtf8(pending_.left(nl))));
    pending_.remove(0, nl + 1);
  }
}

void DiscBurner::handleLine(const QString& line) {
  if (line.startsWith("Media current:") && mediaType_.isEmpty()) {
    mediaType_ = line.mid(14).trimmed();
  } else if (const auto p = writingPercent(line); p && state_ <= State::Writing) {
    // The State values are ordered as a burn proceeds, and the comparisons rely on that: a late
    // progress line cannot take Finishing back to Writing.
    percent_ = *p;
    setState(State::Writing);
  } else if (line.contains("completed successfully") && state_ < State::Finishing) {
    percent_ = 100;
    setState(State::Finishing);
  }
}

void DiscBurner::ended(int exitCode, bool crashed) {
  // Whichever of finished and the failed start arrives first does the work, and a second call ends
  // here.
  if (!process_) return;
  // The last output must be read while process_ is still set. The line after it handles a final
  // line that has no newline.
  readLines();
  if (!pending_.isEmpty()) handleLine(withoutChannel(QString::fromUtf8(pending_)));
  process_->disconnect(this);
  process_->deleteLater();
  process_ = nullptr;
  // A timer left running from a cancel could kill the process of the next burn.
  if (killTimer_) killTimer_->stop();
  // A cancel counts even when xorriso still ended with code 0, and the image is then removed.
  bool ok = !crashed && exitCode == 0 && !cancelled_;
  if (!work_.isEmpty()) {
    if (ok) {
      // The image keeps the permissions a new file of the user gets.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::chmod(QFile::encodeName(work_).constData(), 0666 & ~mask);
      // The rename replaces an existing image in one step, so the old file stays whole until the
      // new one is complete.
      if (::rename(QFile::encodeName(work_).constData(), QFile::encodeName(image_).constData()) != 0) {
        ok = false;
        error_ = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(work_);
      }
    } else {
      QFile::remove(work_);
    }
    work_.clear();
  }
  if (cancelled_) setState(State::Cancelled);
  else if (ok) setState(State::Done);
  else {
    if (error_.isEmpty()) error_ = failureReason(output_, crashed ? -1 : exitCode);
    setState(State::Failed);
  }
  // Emitted last, with process_ and work_ already cleared, so a receiver may start the next burn
  // from here.
  emit finished(state_);
}

void DiscBurner::cancel() {
  if (!process_) return;
  // This only marks the request. The state turns to Cancelled in ended, once the process has gone.
  cancelled_ = true;
  process_->terminate();
  if (!killTimer_) {
    killTimer_ = new QTimer(this);
    killTimer_->setSingleShot(true);
    connect(killTimer_, &QTimer::timeout, this, [this] {
      if (process_) process_->kill();
    });
  }
  killTimer_->start(2000);
}

void DiscBurner::setState(State state) {
  state_ = state;
  // Emitted even when the state is unchanged, as each new percentage is announced this way too.
  emit statusChanged();
}

}  // namespace quova
