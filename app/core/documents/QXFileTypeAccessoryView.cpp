// A label and the pop-up, centred under the file list.
#include "core/documents/QXFileTypeAccessoryView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace quova {

QXFileTypeAccessoryView::QXFileTypeAccessoryView(QWidget* parent) : QWidget(parent), fileTypes_(new QComboBox(this)) {
  fileTypes_->setObjectName("fileTypes");
  fileTypes_->addItems({tr("Zip"), tr("Zipx"), tr("LHA")});
  auto* layout = new QHBoxLayout(this);
  layout->addStretch();
  layout->addWidget(new QLabel(tr("Format:"), this));
  layout->addWidget(fileTypes_);
  layout->addStretch();
}

}  // namespace quova
