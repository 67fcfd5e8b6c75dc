// How the drop window's copies reach an archive until the archive window adds files for itself: an
// add-files operation queued on the archive, with the view controller as its delegate. A format that
// cannot take new files is refused with "Add Fail"; no copy left shows that nothing was found. When
// the add has ended well, an archive the drop window made is recorded as a recent document, and the
// add-complete summary follows by its setting.
#pragma once

#include <QStringList>

namespace quova {

class QXDocumentController;
class QXZipArchiveViewController;

void addCopiesToArchive(QXDocumentController* controller, QXZipArchiveViewController* vc, const QStringList& files,
                        const QString& basePath, const QString& password, int addWay);

}  // namespace quova
