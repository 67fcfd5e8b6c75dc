// The picture operations that the add operation's pre-steps run on copies (resize photos, stamp a
// text watermark, convert images) and the watermark settings they read. They belong to the sharing
// and conversion part of the application; until it is built, none is installed and the add leaves
// the pictures as they are. Tests install recording doubles. Every member runs on the calling thread.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

namespace quova {

class QXZipArchive;

struct WatermarkSettings {
  QString watermarkString;
  bool useDateStamp = false;
  bool useTimeStamp = false;
  std::optional<QColor> fontColor;  // none: light grey with the transparency as alpha
  double transparency = 0.5;
  std::optional<QFont> choosedFont;  // none: the system font of size 25
  int placement = 0;
  int direction = 0;
};

// What the conversion step did: whether it ended well, and each file it wrote with the picture it
// made it from. Tests as the step's success.
struct ConvertedPictures {
  bool ok = false;
  QHash<QString, QString> madeFrom;
  // Not explicit: a step may answer a plain success.
  ConvertedPictures(bool succeeded = false, QHash<QString, QString> made = {})
      : ok(succeeded), madeFrom(std::move(made)) {}
  explicit operator bool() const { return ok; }
};

struct PictureSteps {
  // The pictures among the paths, for resizing.
  std::function<QStringList(const QStringList& files)> resizeImageFiles;
  // Resizes the pictures in place (quality: the chosen size index + 1); false on failure.
  std::function<bool(QXZipArchive* archive, const QStringList& images, int imageQuality, const QString& basePath)>
      resize;
  // The pictures and PDF files among the paths, for the watermark.
  std::function<QStringList(const QStringList& files)> watermarkFiles;
  // Writes the text onto each file in place, in the colour and font given.
  std::function<bool(QXZipArchive* archive, const QStringList& files, int placement, int direction,
                     const QString& text, const QColor& color, const QFont& font, const QString& basePath)>
      watermark;
  // The pictures among the paths, for converting.
  std::function<QStringList(const QStringList& files)> convertImageFiles;
  // Writes each picture converted to the option's type (0 bmp, 1 gif, 2 jpg, 3 png, 4 tif, 5 pdf) beside it.
  std::function<ConvertedPictures(QXZipArchive* archive, const QStringList& images, bool needConvert, int option,
                                  const QString& basePath)>
      convert;
  // The user's watermark settings.
  std::function<WatermarkSettings()> watermarkSettings;

  static PictureSteps current();
  static void set(PictureSteps steps);  // an empty set removes them
};

}  // namespace quova
