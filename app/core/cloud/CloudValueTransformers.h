// The value transformers of sizes and transfers, registered by name for the windows' bindings:
// "QXSpaceToShortTransformer" (bytes as "1.5 MB"), "QXDownloadOrUploadDirectionStringTransformer" (a
// count's " file" / " files" / "files", or a direction's "from" / "to") and
// "QXDownloadOrUploadFilesNumberTransformer" (a count other than 0, else nothing).
#pragma once

#include <QVariant>

namespace quova {

QVariant SpaceToShort(const QVariant& bytes);
QVariant DownloadOrUploadDirectionString(const QVariant& value);
QVariant DownloadOrUploadFilesNumber(const QVariant& value);

void registerCloudValueTransformers();

}  // namespace quova
