// How a cloud save writes its file: the chosen name's format against the archive's, both typed through
// the MIME registry without regard to case. The same format is the archive file copied unchanged; a
// Zip, Zipx or LHA name for an archive of another format is a conversion into that format; any other
// name is a copy as well (no format of ours to convert into).
#pragma once

#include <QString>

namespace quova::CloudSaveFormat {

struct Decision {
  bool convert = false;
  QString extension;     // the conversion's format extension ("zip", "zipx", "lha")
  QString archiveType;   // the conversion's type identifier
};

// The decision for a file of the chosen name saved from the archive file at the path.
Decision decide(const QString& chosenName, const QString& archivePath);

}  // namespace quova::CloudSaveFormat
