// Puts a text watermark on every page of a PDF file: a layer of one page per page at its shown size
// is laid over the pages with qpdf, which fits each layer page into the page's crop box upright as
// shown, so rotation, boxes, outline, links and forms all stay. The result goes to a new file beside
// the target and replaces it only once it passes its check. A locked or damaged file is left alone.
#pragma once

#include <QString>

#include "sharing/WatermarkPainter.h"

namespace quova {

class PDFWaterMarkHelper {
 public:
  enum class Result { Marked, LeftAlone, Failed };
  // Writes `source` with the watermark to `target` (which may be `source`).
  static Result addWaterMarkToPdf(const QString& source, const QString& target, const WatermarkText& mark,
                                  QString* error);
};

}  // namespace quova
