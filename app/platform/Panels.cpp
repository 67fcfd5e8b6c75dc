// A sheet panel is window-modal and opened; its result is read when it finishes.
#include "platform/Panels.h"

#include <memory>

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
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

bool Panels::nameFits(const QString& folder, const QString& name) {
  long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
  if (max <= 0) max = 255;
  return name.toUtf8().size() <= max;
}

PanelDialog::PanelDialog(const PanelRequest& request, QWidget* parent) : QFileDialog(parent), request_(request) {
  setOption(QFileDialog::DontUseNativeDialog);
  WidgetPrompter::markAsPanel(this);
  setObjectName("panel");
  setWindowTitle(request.title);
  if (!request.directory.isEmpty()) setDirectory(request.directory);
  if (!request.prompt.isEmpty()) setLabelText(QFileDialog::Accept, request.prompt);
  switch (request.kind) {
    case PanelRequest::Kind::Open:
      setAcceptMode(QFileDialog::AcceptOpen);
      setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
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
  if (!request.allowedExtensions.isEmpty()) {
    QStringList patterns;
    for (const QString& e : request.allowedExtensions) patterns << "*." + e;
    setNameFilter(patterns.join(' '));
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

void PanelDialog::accept() {
  refusal_.clear();
  QStringList chosen;
  if (request_.kind == PanelRequest::Kind::Save) {
    // The typed text is one name: a "/" or "\" in it is a character of the name, never a folder.
    const auto* edit = findChild<QLineEdit*>("fileNameEdit");
    const QString typed = edit ? edit->text().trimmed() : QFileInfo(selectedFiles().value(0)).fileName();
    if (typed.isEmpty()) return;
    const QString folder = directory().absolutePath();
    const QString name = Panels::rewriteTypedName(typed);
    if (!Panels::nameFits(folder, name)) refusal_ = "The name is too long.";
    chosen = {folder + "/" + name};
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
    return;
  }
  chosen_ = chosen;
  // A save's path is settled here; the dialog's own accept would take a "/" for a folder.
  if (request_.kind == PanelRequest::Kind::Save) QDialog::accept();
  else QFileDialog::accept();
}

PanelResult PanelDialog::result() const {
  PanelResult r;
  r.accepted = QDialog::result() == QDialog::Accepted;
  r.directory = directory().absolutePath();
  if (r.accepted) r.paths = chosen_;
  return r;
}

PanelResult FileDialogPanels::runModal(const PanelRequest& request) {
  std::unique_ptr<PanelDialog> dialog(request.makeDialog ? request.makeDialog(request, nullptr) : new PanelDialog(request, nullptr));
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->exec();
  return dialog->result();
}

void FileDialogPanels::beginSheet(QWidget* window, const PanelRequest& request, std::function<void(PanelResult)> done) {
  auto* dialog = request.makeDialog ? request.makeDialog(request, window) : new PanelDialog(request, window);
  dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  // The dialog is let go only once the answer has been handled: an answer that runs the event loop
  // must not delete the dialog while its own done() is still on the stack.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int) {
    if (done) done(dialog->result());
    dialog->deleteLater();
  });
  dialog->open();
}

PanelResult ScriptedPanels::runModal(const PanelRequest& request) {
  requests_ << request;
  if (answers_.empty()) return {};
  PanelResult r = answers_.front();
  answers_.pop_front();
  const auto fill = fills_.front();
  fills_.pop_front();
  if (fill) fill(request);
  return r;
}

void ScriptedPanels::beginSheet(QWidget*, const PanelRequest& request, std::function<void(PanelResult)> done) {
  const PanelResult r = runModal(request);
  MainThread::post([r, done = std::move(done)]() {
    if (done) done(r);
  });
}

}  // namespace quova
