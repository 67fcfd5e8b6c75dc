// What a file is, in place of the desktop's type identifiers: a file's type is a MIME type name from
// QMimeDatabase (content and name), with our own names for the extensions it does not know ("zipx",
// "qjf", "tz"). Each of the application's type identifiers maps to a list of MIME types; a type conforms
// to an identifier when it or one of its MIME ancestors is in that list.
#pragma once

#include <QString>
#include <QStringList>

namespace quova {

class MimeRegistry {
 public:
  // The 22 archive type identifiers, in the order the open panel lists them.
  static const QStringList& archiveTypeIdentifiers();
  // Document packages that are never archives although they are Zip files inside.
  static const QStringList& neverArchiveTypeIdentifiers();
  static QString jobFileType() { return "com.quova.qjf-quova-job-file"; }

  // The type (a MIME name) of the file at `path`; by its name alone when it does not exist or is empty.
  static QString typeForFile(const QString& path);
  // The type of a file name's extension.
  static QString typeForExtension(const QString& extension);
  // Whether the MIME type `type` conforms to the type identifier (or MIME name) `identifier`.
  static bool conformsTo(const QString& type, const QString& identifier);
  static bool isArchiveType(const QString& type);
  // The MIME types a file of this extension may have that are archive types the program reads (the
  // database's and our own), never another type that shares the extension (".vhd" is VHDL source too).
  static QStringList archiveTypesForExtension(const QString& extension);
  // The MIME types an identifier stands for.
  static QStringList mimeTypesForIdentifier(const QString& identifier);
  // The file-name extensions of an identifier's MIME types (our own ones included), without dots.
  static QStringList extensionsForIdentifier(const QString& identifier);
};

}  // namespace quova
