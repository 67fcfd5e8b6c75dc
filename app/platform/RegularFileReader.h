// Reads a whole file that the program parses from a path (a job, a task, the settings, a list, a page),
// refusing anything but a regular file and anything over a size limit, so that a named pipe, a device,
// a folder or a huge file never blocks the caller, fills its memory or passes for an empty file. The
// path is looked at before it is opened, and the opened file is looked at again, so a name swapped in
// between is refused too. A link to a regular file is read as that file.
#pragma once

#include <QByteArray>
#include <QString>

namespace quova {

struct RegularFileRead {
  enum class Status {
    Read,        // bytes holds the whole file
    Missing,     // nothing at the path (or a link to nothing)
    NotRegular,  // a folder, pipe, socket or device: kind says which
    TooLarge,    // more than the limit's bytes
    Unreadable,  // it could not be opened or read: errorNumber says why
  };
  Status status = Status::Missing;
  QByteArray bytes;
  QString kind;  // "a folder", "a named pipe", "a socket", "a device" when NotRegular
  int errorNumber = 0;
  // What is wrong, to follow the file's name ("is a folder, not a file", "couldn't be read: Permission
  // denied"), and one sentence for the user naming the file by its name ("The file "a.qjf" is a folder,
  // not a file."); both empty when read.
  QString reason;
  QString message;

  bool ok() const { return status == Status::Read; }
};

// The whole file at path when it is a regular file of at most maxBytes bytes. Never waits on anything but
// the disk.
RegularFileRead readRegularFile(const QString& path, qint64 maxBytes);

// "a folder", "a named pipe", ... for a stat mode that is not a regular file's; "" for a regular file.
QString nonRegularKind(unsigned mode);

}  // namespace quova
