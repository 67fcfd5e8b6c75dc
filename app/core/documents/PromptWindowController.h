// The common form of the replace, overwrite and retry windows: a caption, a detail text, three
// buttons and an apply-to-all box. An operation's delegate shows one from any thread with showModal,
// which runs the dialog modally on the main thread through the prompter and returns its answer; the
// last answer is remembered for apply-to-all. The subclasses give the buttons, their codes and the
// rules of showModal.
#pragma once

#include <QDialog>
#include <atomic>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quova {

class PromptWindowController : public QDialog {
  Q_OBJECT
 public:
  void showWindow() {}  // shown only modally
  // Safe from any thread; the subclass decides whether to apply at once or on the main queue.
  virtual void setTitile(const QString& title);
  virtual void setCaption(const QString& caption);
  virtual void setDetail(const QString& detail);
  void resetApplyToAll();
  QCheckBox* applyAllButton() const { return applyAll_; }
  QLabel* captionText() const { return caption_; }
  QLabel* detailText() const { return detail_; }
  QPushButton* stopButton() const { return stop_; }
  int lastButtonPressed() const { return last_.load(); }
  virtual int showModal() = 0;
  // The action of the three buttons (main thread): stores the answer, ends the modal run, closes.
  void buttonPushed(QObject* sender);
  // Escape or the close box stops, like the Stop button.
  void reject() override;

 protected:
  // Buttons from left to right: the two of the subclass, then Stop on the right.
  PromptWindowController(const QString& objectName, const QString& first, int firstCode, const QString& second,
                           int secondCode);
  // The answer of a button (or a scripted code); an unknown one keeps the previous answer.
  virtual int answerFor(int code) const;
  // Applies an answer: records it (and what it implies) and answers what showModal returns.
  virtual int takeAnswer(int code);
  // Runs the dialog modally on the main thread and takes its answer.
  int runModalOnMainThread();
  void applyLater(const std::function<void()>& change);
  void applyNowOrLater(const std::function<void()>& change);
  bool applyAllTicked() const;

  QPushButton* firstButton_;
  QPushButton* secondButton_;
  int firstCode_, secondCode_;
  std::atomic<int> last_{0};

 private:
  QLabel* caption_;
  QLabel* detail_;
  QCheckBox* applyAll_;
  QPushButton* stop_;
};

}  // namespace quova
