// The outside promise is kept with the extract operation itself, so its replace prompts, errors and
// alerts are the ones an extraction always has; the nested loop only waits for the operation to end.
#include "ui/views/EntryDrag.h"

#include <QDrag>
#include <QPointer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QThread>
#include <QDir>

#include "base/shell/TemporaryFolders.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/ViewActions.h"
#include "platform/SystemLog.h"

namespace quova {

namespace {
QString lastComponent(QString path) {
  while (path.endsWith('/')) path.chop(1);
  return path.mid(path.lastIndexOf('/') + 1);
}
}  // namespace

EntryDragData::EntryDragData(QXZipArchive* archive, EntryList entries) : archive_(archive), entries_(std::move(entries)) {
  QJsonArray paths;
  for (const auto& e : entries_) paths << e->path();
  QJsonObject object{{"archive", archive ? archive->filePath() : QString()}, {"entries", paths}};
  setData(kEntriesType, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QStringList EntryDragData::formats() const { return {kEntriesType, "text/uri-list"}; }

bool EntryDragData::hasFormat(const QString& type) const { return formats().contains(type); }

QList<QUrl> EntryDragData::promisedUrls() const {
  if (made_) return urls_;
  made_ = true;
  if (!archive_ || entries_.isEmpty()) return urls_;
  const QString folder = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvQL.XXXXXX");
  if (folder.isEmpty()) return urls_;
  // The wait below runs events, and among them the drag's end may delete this data (a target that
  // stops waiting for the answer ends the drag): from here on only copies are used, and the answer is
  // kept only while the data is still there.
  const QPointer<const EntryDragData> self(this);
  const EntryList entries = entries_;
  auto op = std::make_shared<QXExtractOperation>(archive_.data());
  op->setEntriesToExtract(entries);
  op->setDestinationPath(folder);
  op->setShowInFinder(false);
  archive_->performOperation(op, nullptr);
  // The window paints but takes no input meanwhile; a sheet the extraction puts up (a password, a
  // replace question) takes the user's answer, or the wait would never end.
  while (!op->isFinished()) {
    bool sheetUp = false;
    for (QWidget* w : QApplication::topLevelWidgets())
      sheetUp = sheetUp || (qobject_cast<QDialog*>(w) && w->isVisible());
    QCoreApplication::processEvents(sheetUp ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 10);
    QThread::msleep(1);
  }
  // The operation's own posted work (its alert, its finish) runs before the answer.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QList<QUrl> urls;
  if (op->lastError() || !op->success() || op->isCancelled()) return urls;
  // A stored name's ".." must not point the answer at a file beside the copies.
  const QString root = QDir::cleanPath(folder) + "/";
  auto inside = [&](const QString& copy) { return copy.startsWith(root) && QFileInfo::exists(copy); };
  for (const auto& e : entries) {
    QString copy = QDir::cleanPath(folder + "/" + e->path());
    if (!inside(copy)) copy = QDir::cleanPath(folder + "/" + lastComponent(e->path()));
    if (inside(copy)) urls << QUrl::fromLocalFile(copy);
  }
  if (self) urls_ = urls;
  return urls;
}

QVariant EntryDragData::retrieveData(const QString& type, QMetaType preferred) const {
  if (type == "text/uri-list") {
    QList<QVariant> list;
    for (const QUrl& url : promisedUrls()) list << url;
    return list;
  }
  return QMimeData::retrieveData(type, preferred);
}

EntryDrag::EntryDrag(QXZipArchive* archive, ViewActions* actions, EntryList entries)
    : archive_(archive), actions_(actions), entries_(std::move(entries)) {}

QStringList EntryDrag::namesOfPromisedFilesDroppedAtDestination(const QString& folder) {
  if (folder.isEmpty()) return {};
  SystemLog::shared().write(QString("%1 (Line: %2) %3.").arg(Q_FUNC_INFO).arg(__LINE__).arg(folder));
  dropPath_ = folder;
  QStringList names;
  for (const auto& e : entries_) names << e->path();
  return names;
}

void EntryDrag::draggedImageEnded() {
  if (dropPath_.isEmpty()) return;
  if (actions_) actions_->extractFiles(entries_, dropPath_, false);
  dropPath_.clear();
}

EntryDragData* EntryDrag::makeData() const { return new EntryDragData(archive_, entries_); }

void EntryDrag::exec(QWidget* source) {
  if (entries_.isEmpty()) return;
  auto* drag = new QDrag(source);
  drag->setMimeData(makeData());
  // The drag loop runs events: a window closed meanwhile takes its view and its actions with it.
  const QPointer<QWidget> alive(source);
  drag->exec(Qt::CopyAction, Qt::CopyAction);
  if (alive) draggedImageEnded();
}

bool EntryDrag::isEntryDrag(const QMimeData* data) { return data && data->hasFormat(EntryDragData::kEntriesType); }

}  // namespace quova
