// Two exclusive choices in a row and the reveal box below them.
#include "core/documents/QXUnzipAccessoryViewController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/documents/DocumentStrings.h"

namespace quova {

QXUnzipAccessoryViewController::QXUnzipAccessoryViewController(QWidget* parent) : QWidget(parent) {
  setObjectName("UnzipAccessoryView");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 8, 12, 8);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(localizedString("Unzip:"), this));
  extractAll_ = new QRadioButton(localizedString("All items"), this);
  extractAll_->setObjectName("extractAll");
  extractSelected_ = new QRadioButton(localizedString("Selected items"), this);
  extractSelected_->setObjectName("extractSelected");
  auto* group = new QButtonGroup(this);
  group->addButton(extractAll_, 0);
  group->addButton(extractSelected_, 1);
  extractAll_->setChecked(true);
  row->addWidget(extractAll_);
  row->addWidget(extractSelected_);
  row->addStretch();
  layout->addLayout(row);
  showInFinder_ = new QCheckBox(localizedString("Show in file manager when done"), this);
  showInFinder_->setObjectName("showInFinder");
  layout->addWidget(showInFinder_);
}

bool QXUnzipAccessoryViewController::showInFinder() const { return showInFinder_->isChecked(); }

void QXUnzipAccessoryViewController::enableExtractSelected(bool enable) {
  extractSelected_->setEnabled(enable);
  setUnzipSelectionIndex(enable ? 1 : 0);
}

void QXUnzipAccessoryViewController::hideShowInFinder(bool hide) {
  showInFinder_->setChecked(!hide);
  setIsEnableToShowInFinder(!hide);
  showInFinder_->setHidden(hide);
}

int QXUnzipAccessoryViewController::unzipSelectionIndex() const { return extractSelected_->isChecked() ? 1 : 0; }

void QXUnzipAccessoryViewController::setUnzipSelectionIndex(int index) {
  (index == 1 ? extractSelected_ : extractAll_)->setChecked(true);
}

void QXUnzipAccessoryViewController::setIsEnableToShowInFinder(bool enable) {
  enableShowInFinder_ = enable;
  showInFinder_->setEnabled(enable);
}

}  // namespace quova
