// Feeds the picture readers, chosen by the first byte: the image codec's decoder (a JPEG 2000 header
// is forced on for the OpenJPEG path), the PDF inspection of a file holding the bytes, the JPEG
// frame-header scan that decides whether a JPEG's bytes can stand in a PDF page, or the resolution
// reader and remover (behind a JPEG, PNG, TIFF or BMP signature). Each must end without a crash, a
// hang or an allocation past the codec's pixel limit.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "core/sharing/PdfTools.h"
#include "core/sharing/PictureDensity.h"
#include "platform/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  if (size == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  switch (data[0] % 5) {
    case 0:
      (void)quova::ImageCodec::decode(bytes);
      break;
    case 1:
      (void)quova::ImageCodec::decode(QByteArray("\x00\x00\x00\x0cjP  \r\n\x87\n", 12) + bytes);
      break;
    case 3:
      (void)quova::PdfTools::jpegKeepsItsBytes(bytes);
      break;
    case 4: {
      static const QByteArray signatures[] = {QByteArray("\xff\xd8", 2), QByteArray("\x89PNG\r\n\x1a\n", 8),
                                              QByteArray("II*\0", 4), QByteArray("MM\0*", 4), QByteArray("BM", 2)};
      const QByteArray picture = signatures[(data[0] / 5) % 5] + bytes;
      (void)quova::PictureDensity::declared(picture);
      (void)quova::PictureDensity::declared(quova::PictureDensity::withoutDensity(picture));
      break;
    }
    default: {
      static QTemporaryDir dir;
      const QString path = dir.filePath("in.pdf");
      QFile f(path);
      if (!f.open(QIODevice::WriteOnly)) return 0;
      f.write(bytes);
      f.close();
      QList<quova::PdfTools::Page> pages;
      (void)quova::PdfTools::inspect(path, &pages, nullptr);
      break;
    }
  }
  return 0;
}
