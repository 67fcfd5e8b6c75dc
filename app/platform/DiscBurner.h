// Writes one file onto a CD or DVD, or into a disc image file, with xorriso (argument vectors, never a
// shell): the volume "Quova created disc" with Joliet names holds the file at its top level. It also
// lists the kernel's disc writers (/sys/class/block/sr*), asks a writer's medium (blank or not, its type
// and free room) and measures the layout before anything is written. A burn's status comes from
// xorriso's own lines as they arrive. An image is written to a new hidden file beside the chosen one and
// renamed over it only after xorriso ended well, else removed. Main thread only: xorriso runs as a child
// process and nothing here waits for it. Each burner follows its own run only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QProcess;
class QTimer;

namespace quova {

struct DiscWriter {
  QString device;  // /dev/srN
  QString name;    // vendor and model as the kernel reads them, else the device
  bool operator==(const DiscWriter& o) const { return device == o.device; }
};

struct DiscMedium {
  bool present = false;  // xorriso acquired the drive and saw a medium
  bool blank = false;    // "Media status : is blank"
  QString type;          // from "Media current:"
  qint64 freeBytes = 0;  // "Media space" in 2048-byte sectors, as bytes
  QString error;         // why the drive or medium could not be read
};

class DiscBurner : public QObject {
  Q_OBJECT
 public:
  enum class State { Idle, Preparing, Writing, Finishing, Done, Failed, Cancelled };
  static constexpr qint64 kSectorBytes = 2048;
  static QString volumeId() { return QStringLiteral("Quova created disc"); }

  explicit DiscBurner(QObject* parent = nullptr);
  // A run or measure still going is killed; the hidden files it wrote to are removed.
  ~DiscBurner() override;

  // The xorriso program (tests point it elsewhere; "" restores the default).
  static QString program();
  static void setProgram(const QString& program);

  // The writers of CDs and DVDs the kernel lists, in device order.
  static QList<DiscWriter> attachedWriters(const QString& blockFolder = QStringLiteral("/sys/class/block"));

  // The argument vectors (without the program): the burn, and the measure of the same layout, which
  // ends with -rollback_end so nothing is written.
  static QStringList burnArguments(const QString& target, const QString& file, const QString& name);
  static QStringList sizeArguments(const QString& target, const QString& file, const QString& name);
  static QStringList mediumArguments(const QString& device);
  // Readings of xorriso's lines.
  static std::optional<int> writingPercent(const QString& line);
  static DiscMedium parseMedium(const QByteArray& output);
  static qint64 parseImageSize(const QByteArray& output);  // bytes, -1 without an answer
  // The reason of a failed run: its last FAILURE or SORRY message, else the exit code.
  static QString failureReason(const QByteArray& output, int exitCode);

  // Asks the writer's medium; done on the main thread.
  void askMedium(const QString& device, std::function<void(const DiscMedium&)> done);
  // The bytes the layout of the file takes on the writer's disc, or in an image file in the folder
  // (device ""): done(bytes, "") or done(-1, reason).
  void measure(const QString& device, const QString& imageFolder, const QString& file,
               std::function<void(qint64 bytes, const QString& error)> done);

  // Starts a burn (false when one runs). The status follows in statusChanged, the end in finished.
  bool burnToWriter(const QString& device, const QString& file);
  bool burnToImage(const QString& imagePath, const QString& file);
  // Ends xorriso: SIGTERM, then SIGKILL after two seconds.
  void cancel();

  bool isBurning() const { return process_ != nullptr; }
  State state() const { return state_; }
  int percent() const { return percent_; }
  QString mediaType() const { return mediaType_; }
  QString error() const { return error_; }
  // The hidden file an image is written to while the burn runs ("" otherwise).
  QString imageWorkPath() const { return work_; }

 signals:
  void statusChanged();
  // Done, Failed or Cancelled.
  void finished(State state);

 private:
  bool start(const QString& target, const QString& file);
  void readLines();
  void handleLine(const QString& line);
  void ended(int exitCode, bool crashed);
  void setState(State state);

  QProcess* process_ = nullptr;
  QTimer* killTimer_ = nullptr;
  QByteArray pending_, output_;
  State state_ = State::Idle;
  int percent_ = -1;
  QString mediaType_, error_, work_, image_;
  QStringList probes_;  // the empty files measures run against
  bool cancelled_ = false;
};

}  // namespace quova
