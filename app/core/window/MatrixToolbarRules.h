// When the toolbar's "Add from", "Unzip to" and "Email" items are enabled, from the archive's state:
// adding needs a format that adds, no e-mail pending after an add and no disc burned already;
// unzipping a format that extracts, at least one item and no e-mail pending; e-mail an archive in one
// part that is not empty, with no e-mail pending. Labels are compared exactly, never translated.
#pragma once

#include <QString>
#include <optional>

namespace quova {

class QXZipArchiveViewController;

struct MatrixToolbarFacts {
  bool supportsAddFiles = false, supportsExtractFiles = false, emailAfterSuccessfulAdd = false,
       archiveWasntBurned = true, spansMultipleFiles = false, isEmpty = true;
  int64_t itemCount = 0;
};

MatrixToolbarFacts matrixToolbarFacts(const QXZipArchiveViewController& controller);
// Whether an item of that label is enabled; none for any other label (the item keeps its state).
std::optional<bool> matrixToolbarItemEnabled(const QString& label, const MatrixToolbarFacts& facts);

}  // namespace quova
