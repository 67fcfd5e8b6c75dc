// The application log: one plain-text file for the current run ("Quova-Mac.log" in Quova/ of the XDG
// state folder, emptied at every start) and the system log. Every thread logs through QXLog_; each line
// is "yyyy-MM-dd HH:mm:ss.SSS PID:TID TEXT\n" (TID the kernel thread id in hex) and reaches the file in
// one write(2) of the whole line on a descriptor opened for appending, so lines of different threads
// never mix. The text is data, never a format.
#pragma once

#include <QString>

namespace quova {

class QXLogger {
 public:
  // Empties (creates) the file and opens it; without a usable file the logger writes nothing.
  explicit QXLogger(const QString& fileName);
  ~QXLogger();
  QXLogger(const QXLogger&) = delete;
  QXLogger& operator=(const QXLogger&) = delete;

  void writeLine(const QString& text);
  QString filePath() const { return filePath_; }
  bool hasFile() const { return fd_ >= 0; }

  // The file of the application's log.
  static QString defaultPath();

 private:
  QString filePath_;
  int fd_ = -1;
};

// Opens the application's log (once; later calls do nothing).
void QXLogInit();
// Does nothing: the file stays open until the process ends.
void QXLogRelease();
// Logs one text: to the system log, then to the file once QXLogInit has run.
void QXLog_(const QString& text);
// The logger QXLogInit made (null before).
QXLogger* QXLogCurrent();
// Tests: a logger of their own in place of the application's (null to go back to none).
void QXLogReplaceForTests(QXLogger* logger);

}  // namespace quova
