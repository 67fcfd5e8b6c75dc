// The acknowledgements: the libraries Quova links and the tools it drives, each with its licence, in
// a read-only text below a title and a dark blue line. Run modally; closing the window ends the run.
#pragma once

#include <QDialog>

class QFrame;
class QTextBrowser;

namespace quova {

class QXAcknowledgementController : public QDialog {
  Q_OBJECT

 public:
  explicit QXAcknowledgementController(QWidget* parent = nullptr);
  int runModal();
  QTextBrowser* titleTextView() const { return titleTextView_; }
  QTextBrowser* contentTextView() const { return contentTextView_; }
  QFrame* separatorLine() const { return seperateLine_; }
  // The acknowledged components: name, what it does here, licence.
  static QList<QStringList> components();

 private:
  QTextBrowser* titleTextView_ = nullptr;
  QTextBrowser* contentTextView_ = nullptr;
  QFrame* seperateLine_ = nullptr;
};

}  // namespace quova
