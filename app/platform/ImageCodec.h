// Reading and writing the picture types the picture tools know, by file extension: Qt's readers and
// writers for BMP, JPEG, PNG and TIFF (and whatever else Qt reads), giflib for writing GIF (one frame,
// quantized to 256 colours) and OpenJPEG for JPEG 2000 (JP2 files). Reading applies the stored
// orientation, so a photo taken sideways comes out as it is shown.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace quova {

class ImageCodec {
 public:
  // The file types, numbered as the picture tools keep them.
  enum Type { None = -1, Tiff = 0, Bmp = 1, Gif = 2, Jpeg = 3, Png = 4, Jpeg2000 = 5 };

  // "bmp", "jpg"/"jpeg", "png", "tif"/"tiff", "jpeg2000", "gif" in any letter case; else None.
  static Type typeForExtension(const QString& extension);

  // The picture in the file, its orientation applied (null when it cannot be read; `error` says why).
  static QImage read(const QString& path, QString* error = nullptr);
  // The picture in the bytes (the same readers, chosen by content).
  static QImage decode(const QByteArray& data, QString* error = nullptr);

  // The picture encoded as the type. `quality` 0..100 for JPEG and JPEG 2000, -1 for the writer's
  // default (JPEG 75, lossless JPEG 2000). Empty on failure, `error` saying why.
  static QByteArray encode(const QImage& image, Type type, int quality = -1, QString* error = nullptr);

 private:
  static QImage decodeJpeg2000(const QByteArray& data, QString* error);
  static QByteArray encodeGif(const QImage& image, QString* error);
  static QByteArray encodeJpeg2000(const QImage& image, int quality, QString* error);
};

}  // namespace quova
