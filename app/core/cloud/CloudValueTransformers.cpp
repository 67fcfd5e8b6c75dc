// The cloud transformers (see CloudValueTransformers.h).
#include "core/cloud/CloudValueTransformers.h"

#include <QStringList>

#include "platform/ValueTransformers.h"

namespace quova {
namespace {

bool IsNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
  }
}

}  // namespace

QVariant SpaceToShort(const QVariant& bytes) {
  if (!bytes.isValid() || bytes.isNull()) return {};
  static const QStringList units{"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB", "NB", "DB"};
  double value = std::max(0.0, bytes.toDouble());
  int unit = 0;
  while (value > 1024 && unit + 1 < units.size()) {
    value /= 1024;
    ++unit;
  }
  if (unit <= 1) return QString("%1 %2").arg(qint64(value)).arg(units[unit]);
  if (unit == 2) return QString::asprintf("%.1f ", value) + units[unit];
  return QString::asprintf("%.2f ", value) + units[unit];
}

QVariant DownloadOrUploadDirectionString(const QVariant& value) {
  if (IsNumber(value)) {
    double n = value.toDouble();
    if (n > 1) return QString(" files");
    if (n == 0) return QString("files");
    return QString(" file");
  }
  return value.toString() == "Downloading" ? QString("from") : QString("to");
}

QVariant DownloadOrUploadFilesNumber(const QVariant& value) {
  if (!IsNumber(value) || value.toDouble() == 0) return {};
  return value;
}

void registerCloudValueTransformers() {
  ValueTransformers::setValueTransformer("QXSpaceToShortTransformer", SpaceToShort);
  ValueTransformers::setValueTransformer("QXDownloadOrUploadDirectionStringTransformer", DownloadOrUploadDirectionString);
  ValueTransformers::setValueTransformer("QXDownloadOrUploadFilesNumberTransformer", DownloadOrUploadFilesNumber);
}

}  // namespace quova
