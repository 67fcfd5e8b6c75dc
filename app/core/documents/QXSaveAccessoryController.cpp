// The third item is hidden by taking it out of the pop-up's list view, so the indexes stay 0, 1, 2.
#include "core/documents/QXSaveAccessoryController.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>

namespace quova {

QXSaveAccessoryController::QXSaveAccessoryController(QWidget* parent) : QWidget(parent), popup_(new QComboBox(this)) {
  setObjectName("ZipAccessoryView");
  popup_->setObjectName("saveTypePopupButton");
  popup_->addItems({tr("Zip"), tr("Zipx"), tr("LHA")});
  auto* layout = new QHBoxLayout(this);
  layout->addStretch();
  layout->addWidget(new QLabel(tr("Format:"), this));
  layout->addWidget(popup_);
  layout->addStretch();
  connect(popup_, &QComboBox::activated, this, [this](int index) {
    if (saveAccessorySelectIndexChange) saveAccessorySelectIndexChange(index);
  });
}

void QXSaveAccessoryController::configWithArchiveName(const QString& name) {
  const QString ext = QFileInfo(name).suffix().toLower();
  auto* view = qobject_cast<QListView*>(popup_->view());
  thirdShown_ = ext != "zip" && ext != "zipx";
  popup_->setItemText(2, ext == "lha" || ext.isEmpty() ? tr("LHA") : ext);
  if (view) view->setRowHidden(2, !thirdShown_);
  popup_->setCurrentIndex(ext == "zip" ? 0 : ext == "zipx" ? 1 : 2);
}

QString QXSaveAccessoryController::selectedArchiveType() const {
  switch (popup_->currentIndex()) {
    case 0: return QStringLiteral("com.quova.zip-archive");
    case 1: return QStringLiteral("com.quova.zipx-archive");
    case 2: return QStringLiteral("public.archive.lha");
    default: return {};
  }
}

}  // namespace quova
