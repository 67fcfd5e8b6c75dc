// The job summary the wizard shows on its pages: plain text with bold headings, rebuilt from scratch
// from the wizard's state, the sample archive name and the job's first filter. Before the filter was
// edited the default include pattern "*.*" is left out of the list and its count.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "core/backup/BackupFilterModel.h"

namespace quova {

struct BackupWizardState;

struct BackupReviewText {
  QString text;
  QList<QPair<int, int>> bold;  // start and length

  static BackupReviewText compose(const BackupWizardState& state, const QString& sampleName,
                                  const BackupFilter& filter, bool filterEdited);
  // The text as HTML for a read-only text view, the bold ranges in <b>.
  QString html() const;
};

}  // namespace quova
