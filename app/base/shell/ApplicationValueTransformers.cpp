// One table of names.
#include "base/shell/ApplicationValueTransformers.h"

#include "base/shell/QXDateToReadableStringTransformer.h"
#include "base/shell/QXDocumentArrayToEditableArchivePathArray.h"
#include "platform/ValueTransformers.h"

namespace quova {

// Fills the table that ValueTransformers looks names up in, with one function for each name. Seven
// names share a function that returns its value as it came.
void registerApplicationValueTransformers() {
  using ValueTransformers::setValueTransformer;
  for (const char* name : {"QXBytesToReadableString", "QXBytesToReadableNumber", "QXBytesToReadableUnit",
                           "QXBytesToReadableDetailedString", "QXAttributedFilename", "QXArchiveDescription",
                           "QXArchiveIcon"}) {
    setValueTransformer(QString::fromLatin1(name), [](const QVariant& v) { return v; });
  }
  setValueTransformer("QXDateToReadableString", &QXDateToReadableStringTransformer::transformedValue);
  // transformedValue is called on an object here, so the lambda makes a new one for each value.
  setValueTransformer("QXDocumentArrayToEditablePathArray", [](const QVariant& v) {
    return QXDocumentArrayToEditableArchivePathArray().transformedValue(v);
  });
}

}  // namespace quova
