// Recording doubles of the picture operations behind the add pre-steps: each marks the files it
// touches by appending a letter (R resize, W watermark) or writes a converted copy beside a picture
// (its content and "C", told as made from it), and records what it was given; the one named in
// `failing` fails instead. Their type helpers follow the picture
// operations' own tables.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <mutex>

#include "core/documents/PictureSteps.h"
#include "core/documents/QXAddFilesOperation.h"

namespace qvops {

// Picture type of an extension for resizing (-1: none).
inline int ResizeImageFileTypeForExtension(const QString& extension) {
  static const QStringList types{"bmp", "jpg", "jpeg", "png", "tiff", "tif", "jpeg2000", "gif"};
  return int(types.indexOf(extension.toLower()));
}
// Watermark type: "tiff"/"tif" 0, "bmp" 1, "gif" 2, "jpg"/"jpeg" 3, "png" 4, "jpeg2000" 5, else -1.
inline int WatermarkImageFileTypeForExtension(const QString& extension) {
  const QString e = extension.toLower();
  if (e == "tiff" || e == "tif") return 0;
  if (e == "bmp") return 1;
  if (e == "gif") return 2;
  if (e == "jpg" || e == "jpeg") return 3;
  if (e == "png") return 4;
  if (e == "jpeg2000") return 5;
  return -1;
}

class PictureDoubles {
 public:
  struct Call {
    QString step;
    QStringList files;
    QString basePath;
    int value = 0;
    QString text;
    QColor color;
    QFont font;
  };

  quova::PictureSteps steps() {
    quova::PictureSteps s;
    s.resizeImageFiles = [](const QStringList& files) { return pick(files, false); };
    s.resize = [this](quova::QXZipArchive*, const QStringList& images, int quality, const QString& base) {
      record({"resize", images, base, quality, {}, {}, {}});
      if (failing == "resize") return false;
      for (const QString& f : images) append(f, "R");
      return true;
    };
    s.watermarkFiles = [](const QStringList& files) { return pick(files, true); };
    s.watermark = [this](quova::QXZipArchive*, const QStringList& files, int, int, const QString& text,
                         const QColor& color, const QFont& font, const QString& base) {
      record({"watermark", files, base, 0, text, color, font});
      if (failing == "watermark") return false;
      for (const QString& f : files) append(f, "W");
      return true;
    };
    s.convertImageFiles = [](const QStringList& files) { return pick(files, false); };
    s.convert = [this](quova::QXZipArchive*, const QStringList& images, bool, int option, const QString& base) {
      record({"convert", images, base, option, {}, {}, {}});
      if (failing == "convert") return quova::ConvertedPictures(false);
      static const QStringList ext{"bmp", "gif", "jpg", "png", "tif", "pdf"};
      QHash<QString, QString> made;
      for (const QString& f : images) {
        const QFileInfo info(f);
        // A picture that already has the type (jpeg for jpg, tiff for tif) is left alone.
        if (quova::QXAddFilesOperation::targetExtensionsForConvertType(option).contains(info.suffix().toLower()))
          continue;
        QFile in(f);
        in.open(QIODevice::ReadOnly);
        QFile out(info.path() + "/" + info.completeBaseName() + "." + ext.value(option));
        out.open(QIODevice::WriteOnly);
        out.write(in.readAll() + "C");
        made.insert(out.fileName(), f);
      }
      return quova::ConvertedPictures(true, made);
    };
    s.watermarkSettings = [this] { return settings; };
    return s;
  }

  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  quova::WatermarkSettings settings;
  // The step that fails, writing nothing ("resize", "watermark" or "convert"; none when empty).
  QString failing;

 private:
  static QStringList pick(const QStringList& files, bool withPdf) {
    QStringList out;
    for (const QString& f : files) {
      const QString e = QFileInfo(f).suffix();
      if ((withPdf ? WatermarkImageFileTypeForExtension(e) : ResizeImageFileTypeForExtension(e)) >= 0 ||
          (withPdf && e.toLower() == "pdf"))
        out << f;
    }
    return out;
  }
  static void append(const QString& file, const QByteArray& mark) {
    QFile f(file);
    f.open(QIODevice::Append);
    f.write(mark);
  }
  void record(Call call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

}  // namespace qvops
