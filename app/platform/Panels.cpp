// A sheet panel is window-modal and opened; its result is read when it finishes. The file dialog's
// own accept enters a selected folder, so an open panel that chooses folders has an accept button of
// its own that only this class's accept() answers. Qt makes no widgets for a dialog that the platform
// shows, so their absence tells that the desktop's dialog is in use; its typed path is its own affair,
// and its chosen name is checked as a typed one.
#include "platform/Panels.h"

#include <memory>
#include <utility>

#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <atomic>

#include "platform/Beep.h"
#include "platform/MainThread.h"
#include "platform/WidgetPrompter.h"

namespace quova {
namespace {

std::atomic<Panels*> g_panels{nullptr};

}  // namespace

Panels& Panels::shared() {
  static FileDialogPanels dialogs;
  Panels* p = g_panels.load();
  return p ? *p : dialogs;
}

void Panels::setShared(Panels* panels) { g_panels.store(panels); }

QString Panels::rewriteTypedName(const QString& name) {
  QString n = name;
  n.replace('/', '-');
  n.replace('\\', '-');
  return n;
}

Panels::TypedPlace Panels::typedPlace(const QString& panelFolder, const QString& typed) {
  QString text = typed;
  if (text == "~" || text.startsWith("~/")) text = QDir::homePath() + text.mid(1);
  const QDir base(panelFolder);
  TypedPlace place;
  const auto slash = text.lastIndexOf('/');
  if (slash < 0) {
    place.folder = QDir::cleanPath(base.absolutePath());
    place.name = text;
  } else {
    place.folder = QDir::cleanPath(base.absoluteFilePath(slash == 0 ? QStringLiteral("/") : text.left(slash)));
    place.name = text.mid(slash + 1);
  }
  // A last component that is a folder (or "." and "..") is a place too.
  if (!place.name.isEmpty()) {
    const QString whole = QDir::cleanPath(place.folder + '/' + place.name);
    if (place.name == "." || place.name == ".." || QFileInfo(whole).isDir()) {
      place.folder = whole;
      place.name.clear();
    }
  }
  place.name = rewriteTypedName(place.name);
  place.folderExists = QFileInfo(place.folder).isDir();
  return place;
}

bool Panels::nameFits(const QString& folder, const QString& name) {
  long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
  if (max <= 0) max = 255;
  return name.toUtf8().size() <= max;
}

bool Panels::takesNativeDialog(const PanelRequest& request) {
  return request.accessory == nullptr && !request.makeDialog && !(request.kind == PanelRequest::Kind::Open && request.folders);
}

PanelDialog::PanelDialog(const PanelRequest& request, QWidget* parent, bool native)
    : QFileDialog(parent), request_(request) {
  if (!native) setOption(QFileDialog::DontUseNativeDialog);
  WidgetPrompter::markAsPanel(this);
  setObjectName("panel");
  setWindowTitle(request.title);
  // A panel without a title is named for an assistive tool by its button.
  if (request.title.isEmpty() && !request.prompt.isEmpty()) setAccessibleName(QString(request.prompt).remove('&'));
  if (!request.directory.isEmpty()) setDirectory(request.directory);
  switch (request.kind) {
    case PanelRequest::Kind::Open:
      setAcceptMode(QFileDialog::AcceptOpen);
      setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
      if (request.folders) {
        // The dialog's own button would be disabled with nothing selected and would enter a folder;
        // this one stays enabled and chooses.
        auto* box = findChild<QDialogButtonBox*>("buttonBox");
        QPushButton* own = box ? box->button(QDialogButtonBox::Open) : nullptr;
        if (box) {
          const QString title = own ? own->text() : tr("&Open");
          if (own) box->removeButton(own);
          delete own;
          QPushButton* choose = box->addButton(title, QDialogButtonBox::AcceptRole);
          choose->setObjectName("chooseButton");
          choose->setDefault(true);
        }
        // An entered folder starts with an empty field, not the name typed in the one before.
        connect(this, &QFileDialog::directoryEntered, this, [this] {
          if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) edit->clear();
        });
      }
      break;
    case PanelRequest::Kind::Save:
      setAcceptMode(QFileDialog::AcceptSave);
      setFileMode(QFileDialog::AnyFile);
      setOption(QFileDialog::DontConfirmOverwrite);  // the caller asks, through the prompter
      if (!request.fileName.isEmpty()) selectFile(request.fileName);
      break;
    case PanelRequest::Kind::ChooseFolder:
      setAcceptMode(QFileDialog::AcceptOpen);
      setFileMode(QFileDialog::Directory);
      setOption(QFileDialog::ShowDirsOnly);
      break;
  }
  if (!request.prompt.isEmpty()) {
    if (auto* choose = findChild<QPushButton*>("chooseButton")) choose->setText(request.prompt);
    else setLabelText(QFileDialog::Accept, request.prompt);
  }
  if (!request.allowedExtensions.isEmpty()) {
    QStringList patterns;
    for (const QString& e : request.allowedExtensions) patterns << "*." + e;
    // Named, as the desktop's dialogs show a filter by its name.
    setNameFilter(tr("Supported Files (%1)").arg(patterns.join(' ')));
  }
  // The detail view's size, kind and date columns take the width their texts need; the name column
  // has the rest.
  if (auto* tree = findChild<QTreeView*>("treeView")) {
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  if (request.accessory != nullptr) {
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(request.accessory, grid->rowCount(), 0, 1, grid->columnCount());
    else layout()->addWidget(request.accessory);
  }
}

bool PanelDialog::settleTypedPlace() {
  auto* edit = findChild<QLineEdit*>("fileNameEdit");
  if (!edit) return true;
  const Panels::TypedPlace place = Panels::typedPlace(directory().absolutePath(), edit->text().trimmed());
  if (!place.folderExists) {
    refusal_ = tr("The folder \u201C%1\u201D does not exist.").arg(place.folder);
    Beep::beep();
    return false;
  }
  if (QDir(place.folder) != directory()) setDirectory(place.folder);
  if (edit->text() != place.name) edit->setText(place.name);
  return !place.name.isEmpty();
}

QStringList PanelDialog::chooseFilesAndFolders() {
  auto* edit = findChild<QLineEdit*>("fileNameEdit");
  const QString typed = edit ? edit->text().trimmed() : QString();
  auto* list = findChild<QListView*>("listView");
  const QModelIndexList rows = list && list->selectionModel() ? list->selectionModel()->selectedRows() : QModelIndexList();
  // One typed name of a folder (the dialog selects what is typed) is entered, as a double click does.
  if (!typed.isEmpty() && !typed.contains('"') && rows.size() <= 1) {
    const Panels::TypedPlace place = Panels::typedPlace(directory().absolutePath(), typed);
    if (place.name.isEmpty() && place.folderExists) {
      setDirectory(place.folder);
      if (edit) edit->clear();
      return {};
    }
  }
  QStringList chosen = selectedFiles();
  // OK with nothing selected chooses the folder shown.
  if (chosen.isEmpty()) chosen = {directory().absolutePath()};
  for (const QString& path : std::as_const(chosen)) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
      refusal_ = tr("\u201C%1\u201D does not exist.").arg(info.fileName());
      Beep::beep();
      return {};
    }
  }
  return chosen;
}

bool PanelDialog::usesDesktopDialog() const { return findChild<QDialogButtonBox*>("buttonBox") == nullptr; }

bool PanelDialog::takeRefusalToShowAgain() { return std::exchange(showAgain_, false); }

void PanelDialog::accept() {
  refusal_.clear();
  QStringList chosen;
  const bool withFolders = request_.kind == PanelRequest::Kind::Open && request_.folders;
  const bool desktop = usesDesktopDialog();
  if (request_.kind == PanelRequest::Kind::Save && desktop) {
    const QFileInfo picked(selectedFiles().value(0));
    const QString name = Panels::rewriteTypedName(picked.fileName());
    if (name.isEmpty()) return;
    if (!Panels::nameFits(picked.absolutePath(), name)) refusal_ = "The name is too long.";
    chosen = {picked.absolutePath() + "/" + name};
  } else if (request_.kind == PanelRequest::Kind::Save) {
    if (!settleTypedPlace()) return;
    const QString folder = directory().absolutePath();
    const auto* edit = findChild<QLineEdit*>("fileNameEdit");
    const QString name = edit ? edit->text() : QFileInfo(selectedFiles().value(0)).fileName();
    if (name.isEmpty()) return;
    if (!Panels::nameFits(folder, name)) refusal_ = "The name is too long.";
    chosen = {folder + "/" + name};
  } else if (withFolders) {
    chosen = chooseFilesAndFolders();
    if (chosen.isEmpty()) return;
  } else {
    chosen = selectedFiles();
  }
  if (refusal_.isEmpty() && request_.validate) {
    for (const QString& p : chosen) {
      QString why;
      if (!request_.validate(p, &why)) {
        refusal_ = why.isEmpty() ? QStringLiteral("refused") : why;
        break;
      }
    }
  }
  if (!refusal_.isEmpty()) {
    Beep::beep();
    if (desktop && !chosen.isEmpty()) {
      // Shown again at the refused item once this one has ended.
      setDirectory(QFileInfo(chosen.first()).absolutePath());
      selectFile(QFileInfo(chosen.first()).fileName());
      showAgain_ = true;
      QDialog::done(QDialog::Rejected);
    }
    return;
  }
  chosen_ = chosen;
  // A save's path and a choice of folders are settled here; the dialog's own accept would take a "/"
  // for a folder and enter a chosen folder.
  if (request_.kind == PanelRequest::Kind::Save || withFolders) QDialog::accept();
  else QFileDialog::accept();
}

PanelResult PanelDialog::result() const {
  PanelResult r;
  r.accepted = QDialog::result() == QDialog::Accepted;
  r.directory = directory().absolutePath();
  if (r.accepted) r.paths = chosen_;
  return r;
}

namespace {
PanelDialog* makePanelDialog(const PanelRequest& request, QWidget* parent) {
  if (request.makeDialog) return request.makeDialog(request, parent);
  return new PanelDialog(request, parent, Panels::takesNativeDialog(request));
}
}  // namespace

PanelResult FileDialogPanels::runModal(const PanelRequest& request) {
  std::unique_ptr<PanelDialog> dialog(makePanelDialog(request, nullptr));
  dialog->setWindowModality(Qt::ApplicationModal);
  do dialog->exec();
  while (dialog->takeRefusalToShowAgain());
  return dialog->result();
}

void FileDialogPanels::beginSheet(QWidget* window, const PanelRequest& request, std::function<void(PanelResult)> done) {
  auto* dialog = makePanelDialog(request, window);
  dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  // The dialog is let go only once the answer has been handled: an answer that runs the event loop
  // must not delete the dialog while its own done() is still on the stack.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int) {
    if (dialog->takeRefusalToShowAgain()) {
      QTimer::singleShot(0, dialog, [dialog] { dialog->open(); });
      return;
    }
    if (done) done(dialog->result());
    dialog->deleteLater();
  });
  dialog->open();
}

}  // namespace quova
