// The tests' drop window: it keeps its batch and the pages it was shown on, and shows a plain list of
// the batch so screens of the delegate's windows have something to show.
#pragma once

#include <QListWidget>
#include <QPointer>

#include "program/controller/DragNDropWindow.h"

namespace quova {

class RecordingDropWindow : public DragNDropWindow {
  Q_OBJECT

 public:
  explicit RecordingDropWindow(const QStringList& files) : files_(files) {
    list_ = new QListWidget;
    list_->setObjectName("dropWindow");
    list_->addItems(files);
  }
  ~RecordingDropWindow() override { delete list_.data(); }
  static DragNDropWindowMaker maker() {
    return [](const QStringList& files) { return new RecordingDropWindow(files); };
  }

  QStringList filenames() const override { return files_; }
  void showDialogWithView(int page) override {
    pages << page;
    list_->show();
  }
  QWidget* window() const override { return list_; }
  void cancelPressed() override {
    list_->hide();
    emit closed();
  }
  QList<int> pages;

 private:
  QStringList files_;
  QPointer<QListWidget> list_;
};

}  // namespace quova
