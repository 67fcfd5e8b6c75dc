// Puts a text watermark on every page of a PDF file: a layer with one page for each shown page size
// is laid over the pages, each layer page fitted into its pages' crop boxes upright as shown, so
// rotation, boxes, outline, links and forms all stay. The result goes to a new file beside the target
// and replaces it only once it passes its check. A locked or damaged file is left alone.
#pragma once

#include <QString>

#include "core/sharing/WatermarkPainter.h"

namespace quova {

class PDFWaterMarkHelper {
 public:
  enum class Result { Marked, LeftAlone, Failed };
  // Writes `source` with the watermark to `target` (which may be `source`).
  static Result addWaterMarkToPdf(const QString& source, const QString& target, const WatermarkText& mark,
                                  QString* error);
};

}  // namespace quova
