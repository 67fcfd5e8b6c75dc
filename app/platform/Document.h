// The base of the application's documents, in place of the desktop framework's document class: a file
// (path and type), the windows that show it, made by makeWindowControllers() through the subclass's
// window factory, and the window that carries its sheets. Closing a document closes its windows and
// tells its controller.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace quova {

class Document : public QObject {
  Q_OBJECT

 public:
  explicit Document(QObject* parent = nullptr) : QObject(parent) {}

  QString filePath() const { return filePath_; }
  void setFilePath(const QString& path) { filePath_ = path; }
  QString fileType() const { return fileType_; }
  void setFileType(const QString& type) { fileType_ = type; }
  QString displayName() const;

  // Reads the file; false with an error text when it cannot.
  virtual bool readFromFile(const QString& path, const QString& type, QString* error);
  // Makes the document's windows: by default one window from the window factory, when one is set.
  using WindowFactory = std::function<QWidget*(Document*)>;
  void setWindowFactory(WindowFactory factory) { windowFactory_ = std::move(factory); }
  virtual void makeWindowControllers();
  void showWindows();
  void addWindow(QWidget* window);
  QList<QWidget*> windows() const;
  // The first window, which carries the document's sheets; null without windows.
  QWidget* windowForSheet() const;
  // Whether work on the document is under way.
  virtual bool isBusy() const { return false; }
  // Whether the document's window may close now; false keeps it open (the window then asks or waits).
  virtual bool windowShouldClose() { return true; }
  // Closes the windows; the controller forgets the document and deletes it later. A shown window that
  // refuses to close keeps the document open.
  virtual void close();

 signals:
  void closed(quova::Document* document);

 private:
  QString filePath_;
  QString fileType_;
  QList<QPointer<QWidget>> windows_;
  WindowFactory windowFactory_;
  bool closing_ = false;
};

}  // namespace quova
