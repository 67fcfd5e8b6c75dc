// Open, save and folder panels. Every panel is a non-native QFileDialog (so accessories can be added
// and tests can drive it) marked as a panel for the prompter. A validator may refuse the chosen item:
// the panel beeps and stays. A save panel turns "/" and "\" in the typed name into "-" and refuses a
// name longer than the folder's NAME_MAX in UTF-8 bytes. The scripted fake answers from a queue and
// records each request.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <deque>
#include <functional>

namespace quova {

struct PanelRequest {
  enum class Kind { Open, Save, ChooseFolder };
  Kind kind = Kind::Open;
  QString title;
  QString prompt;     // the accept button's title (empty: the dialog's own)
  QString directory;  // where it starts
  QString fileName;   // a save panel's proposed name
  QStringList allowedExtensions;  // without dots; empty: any
  bool multiple = false;
  QWidget* accessory = nullptr;   // shown below the file list; the panel takes it
  // Refuses a chosen path with a reason; the panel beeps and stays open.
  std::function<bool(const QString& path, QString* why)> validate;
  // Makes the dialog of a panel with rules of its own (a PanelDialog subclass); none: a PanelDialog.
  std::function<class PanelDialog*(const PanelRequest& request, QWidget* parent)> makeDialog;
};

struct PanelResult {
  bool accepted = false;
  QStringList paths;
  QString directory;
};

class Panels {
 public:
  virtual ~Panels() = default;
  virtual PanelResult runModal(const PanelRequest& request) = 0;
  virtual void beginSheet(QWidget* window, const PanelRequest& request, std::function<void(PanelResult)> done) = 0;

  static Panels& shared();
  static void setShared(Panels* panels);  // nullptr restores the file-dialog panels

  // "/" and "\" in a typed name become "-".
  static QString rewriteTypedName(const QString& name);
  // Whether the name fits the folder's NAME_MAX, counted in UTF-8 bytes.
  static bool nameFits(const QString& folder, const QString& name);
};

// The QFileDialog of a panel request, with its validation in accept().
class PanelDialog : public QFileDialog {
  Q_OBJECT

 public:
  PanelDialog(const PanelRequest& request, QWidget* parent);
  PanelResult result() const;
  // Why the last accept was refused ("" when it was not).
  QString refusal() const { return refusal_; }

 public slots:
  void accept() override;

 private:
  PanelRequest request_;
  QString refusal_;
  QStringList chosen_;
};

class FileDialogPanels final : public Panels {
 public:
  PanelResult runModal(const PanelRequest& request) override;
  void beginSheet(QWidget* window, const PanelRequest& request, std::function<void(PanelResult)> done) override;
};

class ScriptedPanels final : public Panels {
 public:
  // `fill` (optional) runs with the request before the answer is given, as a user would set the
  // panel's accessory.
  void answer(PanelResult result, std::function<void(const PanelRequest&)> fill = {}) {
    answers_.push_back(std::move(result));
    fills_.push_back(std::move(fill));
  }
  QList<PanelRequest> requests() const { return requests_; }
  PanelResult runModal(const PanelRequest& request) override;
  void beginSheet(QWidget* window, const PanelRequest& request, std::function<void(PanelResult)> done) override;

 private:
  std::deque<PanelResult> answers_;
  std::deque<std::function<void(const PanelRequest&)>> fills_;
  QList<PanelRequest> requests_;
};

}  // namespace quova
