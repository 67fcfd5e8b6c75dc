// One row of the drop window's lists of archives that files can be added to.
#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

#include "platform/Document.h"

namespace quova {

struct QXDetailZipIconViewItem {
  QUrl url;
  QPointer<Document> archive;  // the open document, when the row is one
  bool isCloudEntry = false;
  QString cloudServiceName;
};

}  // namespace quova

Q_DECLARE_METATYPE(quova::QXDetailZipIconViewItem)
