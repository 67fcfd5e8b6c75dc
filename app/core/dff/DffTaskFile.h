// The task file (XML, extension "bgt"): its writer and its reader. Folder entries are stored
// percent-escaped over their UTF-8 bytes (the blank, "%", quotes, angle brackets, control and non-ASCII
// bytes escaped; "/", "&", "(", "+", "=" and the like kept); the reader joins the pieces of one
// "item" element. A first element other than the task root marks the file invalid and reads nothing.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/cloud/CloudFileRecord.h"

namespace quova {

struct DffTaskFields {
  QString name;
  QString description;
  qint64 frequency = 0;
  QString frequencyText;  // as written ("frequency" attribute)
  double startTimeInterval = 0;
  bool recurse = false;
  QStringList targetFolders;
  QList<CloudFileRecord> cloudFolders;
  bool invalid = false;
};

class DffTaskFile {
 public:
  // A task file is small; one far larger is not a task file and is not read.
  static constexpr qint64 kMaxSize = 16 << 20;
  // The XML of a task (frequencyText as the attribute's text, or the frequency when empty).
  static QByteArray write(const DffTaskFields& task);
  // Reads what it can: a file that breaks off keeps what was read before the fault.
  static DffTaskFields read(const QByteArray& xml);
  static QString escapeItem(const QString& entry);
  static QString unescapeItem(const QString& text);
  // "%f": six digits after the point.
  static QString startText(double seconds);
};

}  // namespace quova
