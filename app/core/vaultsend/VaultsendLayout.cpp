// Qt's frames grow downwards from a fixed top-left corner, so keeping the top edge is keeping the origin.
#include "core/vaultsend/VaultsendLayout.h"

#include <cmath>

namespace quova::VaultsendLayout {

QRect frameForPage(const QRect& window, QSize current, QSize page, double scale) {
  const int dh = int(std::lround((page.height() - current.height()) * scale));
  const int dw = int(std::lround((page.width() - current.width()) * scale));
  return QRect(window.topLeft(), QSize(window.width() + dw, window.height() + dh));
}

int heightForListCount(int currentHeight, int count) {
  if (count <= 6) return currentHeight;
  int extra = (count - 6) * 40;
  if (currentHeight + extra > 460) extra = 460 - currentHeight;
  return currentHeight + extra;
}

OptionRows optionRows(int images, int pdfs) {
  OptionRows r;
  if (images == 0 && pdfs >= 2) {
    r.watermark = r.convert = r.photo = false;
    r.combineTop = 0;
    r.pageHeight = 310;
  } else if (images == 0 && pdfs == 1) {
    r.combine = r.convert = r.photo = false;
    r.pageHeight = 310;
  } else if (images == 0 && pdfs == 0) {
    r.combine = r.convert = r.photo = r.sectionTitle = r.watermark = false;
    r.pageHeight = 220;
  } else if (images == 1 && pdfs == 0) {
    r.combine = false;
    r.pageHeight = 440;
  }
  return r;
}

}  // namespace quova::VaultsendLayout
