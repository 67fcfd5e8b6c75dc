// The filter window's rules. Working lists are copies of the selected filter; every accepted change is
// written back into that filter ("updateDatasource"), which also marks the filters as edited for good.
#include "core/backup/BackupFilterModel.h"

namespace quova {
namespace {

// The pattern for all files. It is a valid include, but the exclude list refuses it.
const QString kAll = QStringLiteral("*.*");

// Removes the last pattern when it also occurs earlier; answers whether it did.
bool dropRepeatedLast(QStringList& list) {
  // Only the last pattern is compared: a, b, a becomes a, b, while a, a, b stays as it is.
  if (list.size() < 2 || !list.mid(0, list.size() - 1).contains(list.back())) return false;
  list.removeLast();
  return true;
}

QString joinedPatterns(const QStringList& patterns) {
  QStringList parts;
  // The loop takes a copy because replace changes the string in place. "*.a;*.b" and "*.c" give
  // "*.a,*.b,*.c".
  for (QString p : patterns) parts << p.replace(';', ',');
  return parts.join(',');
}

}  // namespace

BackupFilterModel::BackupFilterModel() { selectFilter(0); }

void BackupFilterModel::updateFromBackupFile(const QList<BackupFilter>& filters) {
  // At least one filter always exists after this, which the front() calls below rely on.
  filters_ = filters.isEmpty() ? QList<BackupFilter>{BackupFilter{}} : filters;
  include_ = filters_.front().include;
  exclude_ = filters_.front().exclude;
}

void BackupFilterModel::loadSelected() {
  include_ = filters_.value(selectIndex_).include;
  exclude_ = filters_.value(selectIndex_).exclude;
}

void BackupFilterModel::selectFilter(int row) {
  // Must run before the index moves: it may write the working lists back, and they still belong to
  // the filter at the old selectIndex_.
  checkFilter();
  if (row < 0 || row >= filters_.size()) return;  // the selection goes back to selectIndex
  // After a deletion the same index can hold another filter. With A, B, C and B deleted, row 1 is
  // now C, so the lists are reloaded although the row did not change.
  if (row != selectIndex_ || lastOperation_ == 1) {
    selectIndex_ = row;
    loadSelected();
  }
}

BackupFilter BackupFilterModel::first() const {
  BackupFilter f = filters_.value(0);
  // Rows added but not yet filled in are stored as empty strings; they are dropped from this copy
  // only.
  f.include.removeAll(QString());
  f.exclude.removeAll(QString());
  return f;
}

bool BackupFilterModel::canDeleteFilter() const { return !(selectIndex_ == 0 && first().isDefault()); }

QString BackupFilterModel::sampleLabel() const {
  const BackupFilter f = first();
  QString s = "+" + joinedPatterns(f.include);
  if (f.include.isEmpty()) s.clear();
  if (!f.exclude.isEmpty()) s += "; -" + joinedPatterns(f.exclude);
  return QString("Filter: (%1)").arg(s);
}

void BackupFilterModel::checkFilter() {
  bool changed = exclude_.removeAll(kAll) > 0;
  // The call stands before the `||` so that an earlier change cannot short-circuit it away.
  changed = dropRepeatedLast(include_) || changed;
  changed = dropRepeatedLast(exclude_) || changed;
  if (changed) updateDatasource();
}

void BackupFilterModel::updateDatasource() {
  hasEdited_ = true;
  if (selectIndex_ >= 0 && selectIndex_ < filters_.size()) filters_[selectIndex_] = BackupFilter{include_, exclude_};
}

// `editing` is the text of an open editor on the last row, or none. A returned text is a message
// to show; an empty one does not prove that a row was added, since a blocked call returns it too.
// The edit request tells which row to open.
QString BackupFilterModel::addInclude(const std::optional<QString>& editing) {
  if (!exclude_.isEmpty()) {
    const QString last = exclude_.back();
    if (last == kAll) return excludeAllMessage();
    if (exclude_.mid(0, exclude_.size() - 1).contains(last)) return {};
  }
  const QString lastText = editing ? *editing : include_.value(include_.size() - 1);
  if (!include_.isEmpty() && lastText.isEmpty()) return {};  // an empty new row is already waiting
  if (editing && !include_.isEmpty()) {
    // The open editor's text is stored here, so the endEditing call that follows must not store it
    // a second time; this flag makes it return early, once.
    continuousOperate_ = true;
    include_.back() = *editing;
    if (include_.mid(0, include_.size() - 1).contains(*editing)) {
      // The duplicate stays visible in the working list and its row is reopened, but the filter
      // itself is not updated with it.
      edit_ = EditRequest{List::Include, int(include_.size() - 1)};
      return duplicateMessage();
    }
    updateDatasource();
  }
  include_ << QString();
  updateDatasource();
  edit_ = EditRequest{List::Include, int(include_.size() - 1)};
  return {};
}

QString BackupFilterModel::addExclude(const std::optional<QString>& editing) {
  // A repeated last include must be settled first, just as addInclude waits for the exclude list.
  if (!include_.isEmpty() && include_.mid(0, include_.size() - 1).contains(include_.back())) return {};
  if (!exclude_.isEmpty()) {
    const QString lastText = editing ? *editing : exclude_.back();
    if (lastText.isEmpty()) return {};
    if (editing) {
      continuousOperate_ = true;
      exclude_.back() = *editing;
      if (*editing == kAll) {
        edit_ = EditRequest{List::Exclude, int(exclude_.size() - 1)};
        return excludeAllMessage();
      }
      if (exclude_.mid(0, exclude_.size() - 1).contains(*editing)) {
        edit_ = EditRequest{List::Exclude, int(exclude_.size() - 1)};
        return duplicateMessage();
      }
      updateDatasource();
    }
  }
  exclude_ << QString();
  updateDatasource();
  edit_ = EditRequest{List::Exclude, int(exclude_.size() - 1)};
  return {};
}

QString BackupFilterModel::endEditing(List list, int row, const QString& text) {
  lastOperation_ = 0;
  if (continuousOperate_) {
    continuousOperate_ = false;
    return {};
  }
  QStringList& patterns = list == List::Include ? include_ : exclude_;
  if (row < 0 || row >= patterns.size()) return {};
  // The row is taken out first so that the duplicate test sees only the other rows, then put back
  // at the same place. With "*.a", "*.b" and row 1 changed to "*.a", the clash is found and row 1
  // reopened.
  patterns.removeAt(row);
  if (list == List::Include) {
    if (patterns.contains(text)) {
      patterns.insert(row, text);
      edit_ = EditRequest{list, row};
      return duplicateMessage();
    }
    // Clearing the only include row means all files, not none.
    patterns.insert(row, text.isEmpty() && patterns.isEmpty() ? kAll : text);
  } else {
    if (text == kAll || patterns.contains(text)) {
      patterns.insert(row, text);
      edit_ = EditRequest{list, row};
      return text == kAll ? excludeAllMessage() : duplicateMessage();
    }
    patterns.insert(row, text);
  }
  // Rows left empty go only now, after the edited one is back in place, as removing them earlier
  // would shift `row`.
  include_.removeAll(QString());
  exclude_.removeAll(QString());
  if (include_.isEmpty() && exclude_.isEmpty()) {
    deleteFilter();
    // deleteFilter leaves the last filter selected; here the selection goes to the first, and its
    // lists must be loaded to match.
    selectIndex_ = 0;
    loadSelected();
    return {};
  }
  updateDatasource();
  return {};
}

void BackupFilterModel::deleteInclude(int row) {
  if (row < 0 || row >= include_.size()) return;
  include_.removeAt(row);
  if (include_.isEmpty()) {
    // The include list does not stay empty after a deletion: "*.*" takes the place of the last
    // pattern and is opened for editing.
    include_ << kAll;
    updateDatasource();
    edit_ = EditRequest{List::Include, 0};
    return;
  }
  updateDatasource();
}

void BackupFilterModel::deleteExclude(int row) {
  if (row < 0 || row >= exclude_.size()) return;
  exclude_.removeAt(row);
  updateDatasource();
}

void BackupFilterModel::addFilter() {
  checkFilter();
  lastOperation_ = 2;
  filters_ << BackupFilter{};
  selectIndex_ = int(filters_.size() - 1);
  // The new filter's own lists: editing must not carry the previous filter's patterns into it.
  loadSelected();
  edit_ = EditRequest{List::Include, int(include_.size() - 1)};
}

void BackupFilterModel::deleteFilter() {
  // Cleans the working lists while selectIndex_ still names the filter they came from.
  checkFilter();
  lastOperation_ = 1;
  if (selectIndex_ < 0 || selectIndex_ >= filters_.size()) return;
  const bool wasFirst = selectIndex_ == 0;
  filters_.removeAt(selectIndex_);
  // Slot 0 is refilled, so the list never runs empty: deleting A from A, B leaves a default filter
  // and B, with B selected.
  if (wasFirst) filters_.insert(0, BackupFilter{});
  selectFilter(int(filters_.size() - 1));
}

void BackupFilterModel::close() {
  if (hasEdited_) updateDatasource();
}

std::optional<BackupFilterModel::EditRequest> BackupFilterModel::takeEditRequest() {
  // Each request is handed out once; a second call answers none until another row asks for
  // editing.
  auto e = edit_;
  edit_.reset();
  return e;
}

}  // namespace quova
