// The wizard window's geometry rules: a page change keeps the top edge and grows by the size
// difference; a long file list grows the window; step three shows the option rows its files need.
#pragma once

#include <QRect>
#include <QSize>

namespace quova::VaultsendLayout {

// The window's frame (top-left origin) after showing a page of size `page` in place of `current`.
QRect frameForPage(const QRect& window, QSize current, QSize page, double scale = 1.0);
// The window's height after the list reached `count` entries (each addition from the current height).
int heightForListCount(int currentHeight, int count);

struct OptionRows {
  bool watermark = true, photo = true, convert = true, combine = true, sectionTitle = true;
  int combineTop = 168;
  int pageHeight = 490;
};
// For I images and P PDF files among the listed entries.
OptionRows optionRows(int images, int pdfs);

}  // namespace quova::VaultsendLayout
