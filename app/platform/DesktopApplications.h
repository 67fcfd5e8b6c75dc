// The applications of the desktop, in place of the desktop framework's application registry: desktop
// entries (*.desktop) from XDG_DATA_HOME/applications and each XDG_DATA_DIRS/applications, the MIME types
// they declare, and the default application of a MIME type from the mimeapps.list files (the user's in
// XDG_CONFIG_HOME first). Setting a default writes the user's mimeapps.list. Launching expands the entry's
// Exec field codes into arguments and runs the program directly, never through a shell; a Terminal=true
// entry runs inside the user's terminal emulator.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quova {

struct DesktopEntry {
  QString id;    // "org.example.App.desktop"
  QString path;  // the .desktop file
  QString name;
  QString exec;
  QString icon;
  QStringList mimeTypes;
  bool hidden = false;  // Hidden or NoDisplay
  bool terminal = false;  // Terminal=true: a program that needs a terminal
};

class DesktopApplications {
 public:
  // Every visible entry, the user's folder first; an id found twice is the first one.
  static QList<DesktopEntry> entries();
  static std::optional<DesktopEntry> entryForId(const QString& id);
  static std::optional<DesktopEntry> entryForPath(const QString& path);
  // Entries that declare or are associated with the MIME type (defaults and added associations first).
  static QList<DesktopEntry> applicationsForMimeType(const QString& mime);
  static std::optional<DesktopEntry> defaultApplicationForMimeType(const QString& mime);
  // The same over entries already read (entries()), so that a caller asking about many types reads
  // the entries once.
  static QList<DesktopEntry> applicationsForMimeType(const QString& mime, const QList<DesktopEntry>& all);
  static std::optional<DesktopEntry> defaultApplicationForMimeType(const QString& mime, const QList<DesktopEntry>& all);
  // Makes the entry the default of the MIME type in the user's mimeapps.list; false when it cannot.
  static bool setDefaultApplicationForMimeType(const QString& mime, const QString& desktopId);

  // The program and arguments of the entry's Exec line for the files (%f %F %u %U %i %c %k expanded,
  // quoting as the desktop entry format defines it); empty when the line is malformed. The files as
  // paths' bytes give every byte of their names (a %u its exact URL).
  static QStringList commandLine(const DesktopEntry& entry, const QStringList& files);
  static QList<QByteArray> commandLine(const DesktopEntry& entry, const QList<QByteArray>& files);
  // What runs the command in the user's terminal emulator (x-terminal-emulator -e COMMAND...); empty
  // when there is none.
  static QList<QByteArray> inTerminal(const QList<QByteArray>& command);
  // Starts the entry's program for the files in a session of its own (a Terminal=true entry inside the
  // terminal emulator) and waits for its end on a thread of its own, so that none is left a zombie;
  // false when it could not start.
  static bool launch(const DesktopEntry& entry, const QStringList& files);
  static bool launch(const DesktopEntry& entry, const QList<QByteArray>& files);

  static QString userMimeAppsList();
};

}  // namespace quova
