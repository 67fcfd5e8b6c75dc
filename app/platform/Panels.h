// Open, save and folder panels, each a QFileDialog marked as a panel for the prompter. A panel that
// carries nothing of ours (no accessory, no dialog of its own, no choice of files and folders together)
// is the desktop's own file dialog where the platform theme has one (GTK's, or the XDG portal's); the
// others are Qt's dialog, which holds our accessories and our rules. A validator may refuse the chosen
// item: the panel beeps and stays (a desktop dialog is shown again where the refused item was). A path typed into a save panel names a place, as in any file dialog: a
// folder that exists is entered (the whole text) or used (the part before the last "/"), a missing one
// is refused; a "\" in the final name becomes "-", and a name longer than the folder's NAME_MAX in
// UTF-8 bytes is refused. An open panel that may choose folders takes the selected files and folders
// together, or the folder shown when nothing is selected; a double click or a typed folder enters it.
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
  bool folders = false;           // an open panel: folders may be chosen as well as files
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
  // Whether the request may be answered by the desktop's own file dialog: it carries nothing of ours.
  static bool takesNativeDialog(const PanelRequest& request);
  // Where a save panel's typed text points, from the panel's folder: the folder (absolute, clean) and
  // the name in it; no name when the text names a folder. "~" is the home folder.
  struct TypedPlace {
    QString folder;
    QString name;
    bool folderExists = false;
  };
  static TypedPlace typedPlace(const QString& panelFolder, const QString& typed);
  // Whether the name fits the folder's NAME_MAX, counted in UTF-8 bytes.
  static bool nameFits(const QString& folder, const QString& name);
};

// The QFileDialog of a panel request, with its validation in accept().
class PanelDialog : public QFileDialog {
  Q_OBJECT

 public:
  // `native`: the desktop's own dialog where the platform has one (the request must take it).
  PanelDialog(const PanelRequest& request, QWidget* parent, bool native = false);
  PanelResult result() const;
  // Why the last accept was refused ("" when it was not).
  QString refusal() const { return refusal_; }
  // A desktop dialog cannot stay open on a refusal: it ends, and this answers (once) that it is to
  // be shown again, at the refused item.
  bool takeRefusalToShowAgain();

 public slots:
  void accept() override;

 protected:
  // Follows a save panel's typed text to its place: false when the panel stays (a folder entered, or a
  // missing folder refused with a beep); true with the panel in the typed folder and the name alone in
  // its field.
  bool settleTypedPlace();

 private:
  // The open panel's choice where folders count: the selection, else the folder shown; empty when the
  // panel entered a typed folder or refused a missing item.
  QStringList chooseFilesAndFolders();

  // The desktop's dialog is in use (Qt's widgets are not).
  bool usesDesktopDialog() const;

  PanelRequest request_;
  QString refusal_;
  QStringList chosen_;
  bool showAgain_ = false;
};

class FileDialogPanels final : public Panels {
 public:
  PanelResult runModal(const PanelRequest& request) override;
  void beginSheet(QWidget* window, const PanelRequest& request, std::function<void(PanelResult)> done) override;
};

}  // namespace quova
