// A file manager to register on a test's bus at /org/freedesktop/FileManager1: it keeps the URIs it
// was asked to show.
#pragma once

#include <QObject>
#include <QStringList>

namespace quova {

class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QStringList shown;

 public slots:
  void ShowItems(const QStringList& uris, const QString& startup);
};

}  // namespace quova
