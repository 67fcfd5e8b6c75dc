// The state and editing rules of a job's filter window, apart from its widgets. A filter is an include
// and an exclude list of wildcard patterns; the window keeps several, and a job uses the first. The rules
// keep an include list from becoming empty ("*.*" takes the place of the last pattern removed), refuse
// "*.*" as an exclude pattern and report duplicates. Each operation answers the message to show (empty
// for none) and leaves in editRow() the row whose field should start editing next, if any.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quova {

struct BackupFilter {
  QStringList include{QStringLiteral("*.*")};
  QStringList exclude;
  bool isDefault() const { return include == QStringList{QStringLiteral("*.*")} && exclude.isEmpty(); }
  bool operator==(const BackupFilter&) const = default;
};

class BackupFilterModel {
 public:
  enum class List { Include, Exclude };
  struct EditRequest {
    List list;
    int row;
  };

  static QString duplicateMessage() { return QStringLiteral("This pattern already exists in the filter."); }
  static QString excludeAllMessage() { return QStringLiteral("*.* can not be used as an exclude pattern."); }

  BackupFilterModel();

  // The job's filters; the selection and the edited flag stay.
  void updateFromBackupFile(const QList<BackupFilter>& filters);
  const QList<BackupFilter>& filters() const { return filters_; }
  // The filter a job uses, without the empty rows still waiting for a pattern.
  BackupFilter first() const;
  bool hasEdited() const { return hasEdited_; }
  int selectIndex() const { return selectIndex_; }
  const QStringList& include() const { return include_; }
  const QStringList& exclude() const { return exclude_; }

  // A row of the filter list chosen (-1: the selection was cleared).
  void selectFilter(int row);
  bool canDeleteFilter() const;
  // "Filter: (+*.doc,*.txt; -*.tmp)", always of the first filter.
  QString sampleLabel() const;

  // The add buttons. `editing` is the text of the field being edited in that list's last row, when one is.
  QString addInclude(const std::optional<QString>& editing);
  QString addExclude(const std::optional<QString>& editing);
  // The end of editing a field of `list` at `row` with `text`.
  QString endEditing(List list, int row, const QString& text);
  void deleteInclude(int row);
  void deleteExclude(int row);
  void addFilter();
  void deleteFilter();
  // OK: the working lists are written back once more when anything was edited.
  void close();

  // The field to start editing after the last operation, taken once.
  std::optional<EditRequest> takeEditRequest();

 private:
  void checkFilter();
  void updateDatasource();
  void loadSelected();

  QList<BackupFilter> filters_{BackupFilter{}};
  int selectIndex_ = -1;
  QStringList include_, exclude_;
  bool hasEdited_ = false;
  bool continuousOperate_ = false;
  int lastOperation_ = 0;
  std::optional<EditRequest> edit_;
};

}  // namespace quova
