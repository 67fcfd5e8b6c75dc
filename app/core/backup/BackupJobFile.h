// The job file (".qjf"): an XML document with the root "quovamacjob", one element per line. The reader
// is event-driven like the format's first readers: it keeps the name of the element it saw start last,
// takes attributes at each element start, and ignores every text run that holds a line break (the
// indentation between elements). The writer emits the elements in their fixed order, pretty-printed,
// and never a password: a mode-1 job's password goes to the job password store.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/backup/BackupJobSettings.h"

namespace quova {

struct BackupJobReadResult {
  BackupJobSettings settings;
  bool isInvalid = false;
  QString startElement;   // the element whose start the reader saw last
  QStringList skipped;    // what the reader could not take (items that do not decode, incomplete records)
  bool passwordFromFile = false;  // the encryption element carried a (base64) password
  QString problem;                // why the file could not be read (it is no regular file, say)
};

class BackupJobFile {
 public:
  // Reads a job file; a missing or unreadable file is invalid, and so is anything but a regular file of
  // a job file's size (a pipe, a device, a folder), which is never waited on. In mode 1 without a password in the file,
  // the password comes from the job password store (none when it has no item).
  static BackupJobReadResult read(const QString& path);
  static BackupJobReadResult parse(const QByteArray& bytes, const QString& path);
  // The file's settings alone: no log line, no password looked up.
  static BackupJobReadResult parseText(const QByteArray& bytes);
  // Whether the job file asks for its progress window (false for anything that is no job file).
  static bool showsProgress(const QString& path);
  // The job file's bytes.
  static QByteArray generate(const BackupJobSettings& job);
  // Writes the file (replacing it atomically), then keeps the password in the store in mode 1 or
  // removes the job's item in modes 0 and 2. False with the reason when the file could not be written.
  static bool save(const QString& path, const BackupJobSettings& job, QString* error);

  // Why the job's archive would not lie inside its destination folder (empty: it would), which makes the
  // job one that cannot run (the wizard still opens it, to have it mended): no folder, a
  // folder that is no absolute path, no name, or a name that is no file name of its own; the same for a
  // log kept in a chosen folder of this machine.
  static QString destinationProblem(const BackupJobSettings& job);

  // Value conversions of the reader.
  static int integerValue(const QString& text);
  static bool flagValue(const QString& text);
  static QString jobTypeCode(int jobType);
};

}  // namespace quova
