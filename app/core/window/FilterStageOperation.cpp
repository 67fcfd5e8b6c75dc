// Copies go one source at a time through PathUtilities::copyItem; a failed one leaves no part of
// itself behind, and a pipe, socket or device inside a folder is left out of its copy (and named) while
// the folder's other items go on. A folder's files are listed before and after the filter, so a
// move-add can tell which of them reached the archive; a folder the copy left something out of counts
// as thinned, so a move never takes what was not added.
#include "core/window/FilterStageOperation.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include "base/shell/PathUtilities.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXFilterOperation.h"
#include "core/documents/QXZipArchive.h"
#include "platform/MainThread.h"
#include "platform/Prompter.h"

namespace quova {

namespace {
bool present(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

void removeItem(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir() && !info.isSymLink()) QDir(path).removeRecursively();
  else QFile::remove(path);
}

// Files (and links) below the folder, relative to it.
QStringList filesBelow(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
  return out;
}

void postAlert(const QString& message, const QString& text) {
  MainThread::post([message, text] { Prompter::shared().runAlert({message, text, {}, AlertRequest::Style::Warning}); });
}
}  // namespace

FilterStageOperation::FilterStageOperation(QXZipArchive* archive, QStringList sources, QVariantMap filter)
    : QXZipOperation(archive), sources_(std::move(sources)), filter_(std::move(filter)) {}

void FilterStageOperation::setThen(std::function<void(const Outcome&)> then) {
  std::lock_guard lock(mutex_);
  then_ = std::move(then);
}

FilterStageOperation::Outcome FilterStageOperation::outcome() const {
  std::lock_guard lock(mutex_);
  return outcome_;
}

QString FilterStageOperation::caption() const { return QStringLiteral("Preparing files"); }

void FilterStageOperation::progress(int64_t remaining, int64_t percent) {
  hopAndWait([this, remaining, percent] {
    performDelegateSelectorWithArguments({"archivingOperation:hasRemainingFileCount:progress:", qint64(remaining), qint64(percent)});
  });
}

void FilterStageOperation::operateOnArchive(QXZipArchive* archive) {
  const QString archiveName = archive ? QFileInfo(archive->archiveName()).fileName() : QString();
  const int64_t total = sources_.size();
  hopAndWait([this, total] { performDelegateSelectorWithArguments({"archivingOperation:startedArchivingFileCount:", qint64(total)}); });
  Outcome out;
  out.folder = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvFO.XXXXXX");
  if (out.folder.isEmpty()) {
    postAlert(QStringLiteral("The files could not be prepared for adding."),
              QStringLiteral("No temporary folder could be made (%1).").arg(archiveName));
    return;
  }
  QSet<QString> taken;
  QHash<QString, QStringList> before;  // copy folder -> its files before the filter
  QSet<QString> thinned;               // copy folders the copy left something out of
  int64_t done = 0, shown = -1;
  for (const QString& source : sources_) {
    if (isCancelled()) break;
    const QString name = QFileInfo(source).fileName();
    const QString copy = out.folder + "/" + name;
    QStringList skipped;
    if (name.isEmpty() || taken.contains(name) || !PathUtilities::copyItem(source, copy, {}, &skipped) ||
        !present(copy)) {
      if (!name.isEmpty() && !taken.contains(name) && present(copy)) removeItem(copy);
      out.leftOut << source;
    } else {
      out.leftOut << skipped;
      if (!skipped.isEmpty()) thinned.insert(copy);
      taken.insert(name);
      out.copies << copy;
      out.sources << source;
      const QFileInfo info(copy);
      if (info.isDir() && !info.isSymLink()) before.insert(copy, filesBelow(copy));
    }
    ++done;
    // The bar moves by whole percents: one hop to the main thread each, however many sources there are.
    const int64_t percent = total ? done * 100 / total : 100;
    if (percent != shown) progress(total - done, shown = percent);
  }
  if (isCancelled()) {
    QDir(out.folder).removeRecursively();
    return;
  }

  QXFilterOperation filter;
  filter.setFilter(filter_);
  filter.filterFiles(out.copies);
  QStringList copies, sources;
  for (int i = 0; i < out.copies.size(); ++i) {
    const QString& copy = out.copies[i];
    if (!present(copy)) continue;
    copies << copy;
    sources << out.sources[i];
    const auto it = before.constFind(copy);
    if (it == before.constEnd()) continue;
    const QStringList after = filesBelow(copy);
    if (after.size() == it->size() && !thinned.contains(copy)) continue;
    QStringList kept;
    for (const QString& rel : after) kept << out.sources[i] + "/" + rel;
    out.keptInside.insert(out.sources[i], kept);
  }
  out.copies = copies;
  out.sources = sources;
  if (!out.leftOut.isEmpty())
    postAlert(leftOutMessage(), out.leftOut.join("\n") + "\n(" + archiveName + ").");
  {
    std::lock_guard lock(mutex_);
    outcome_ = out;
  }
  if (out.copies.isEmpty()) {
    QDir(out.folder).removeRecursively();
    postAlert(nothingToDoMessage(), QStringLiteral(" (%1).").arg(archiveName));
    return;
  }
  setSuccess(true);
  std::function<void(const Outcome&)> then;
  {
    std::lock_guard lock(mutex_);
    then = then_;
  }
  if (then) then(out);
}

}  // namespace quova
