// How a cloud save writes its file: the chosen name's format against the archive's, both typed through
// the MIME registry without regard to case, and the panel's password and filter. With neither, the same
// format is the archive file copied unchanged; a Zip, Zipx or LHA name for an archive of another format
// is a conversion into that format; any other name is a copy as well (no format of ours to convert
// into). A password, or a filter that leaves files out, rewrites every member into the chosen format
// (encrypted with that password, only the files that pass); a format that cannot take them refuses the
// save, so nothing is uploaded that the panel did not ask for.
#pragma once

#include <QString>

namespace quova::CloudSaveFormat {

struct Choices {
  QString password;       // empty: no encryption asked for
  qint64 filterIndex = -1;  // a stored filter's index; -1 for none
};

struct Decision {
  bool convert = false;  // converted into the format as it is (members keep their encryption)
  bool rewrite = false;  // every member written anew with the choices
  QString extension;     // the conversion's or rewrite's format extension ("zip", "zipx", "lha")
  QString archiveType;   // its type identifier
  QString refusal;       // why the save cannot be made as asked (nothing is written then)
};

// The decision for a file of the chosen name saved from the archive file at the path.
Decision decide(const QString& chosenName, const QString& archivePath, const Choices& choices = {});

// Whether the stored filter at the index leaves a file out (none, or one that takes every file: no).
bool filterLeavesFilesOut(qint64 index);

}  // namespace quova::CloudSaveFormat
