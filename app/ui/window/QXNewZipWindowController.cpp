// The dialog is made anew by every run; the save panel sits in it as a widget (its accept and reject
// end the dialog). The page items are checkable actions of the dialog's toolbar.
#include "ui/window/QXNewZipWindowController.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "base/shell/TemporaryFolders.h"
#include "core/window/NewArchiveRules.h"
#include "platform/Prompter.h"
#include "platform/ToolbarToggles.h"
#include "platform/UserDefaults.h"
#include "ui/window/QXSavePanel.h"

namespace quova {

namespace {
// One replacement for the file removal, shared by the whole process and empty until it is set.
// Keeping it inside the function means it is built on first use.
std::function<bool(const QString&, QString*)>& removeFile() {
  static std::function<bool(const QString&, QString*)> remove;
  return remove;
}

// Fills in the error only on failure. A symbolic link is removed itself, not the file it points
// to.
bool removeInTheWay(const QString& path, QString* error) {
  if (removeFile()) return removeFile()(path, error);
  QFile file(path);
  if (file.remove()) return true;
  *error = file.errorString();
  return false;
}
}  // namespace

// An empty function brings the real removal back. The setting outlives the controller, so whoever
// sets it has to reset it.
void QXNewZipWindowController::setRemoveFileForTests(std::function<bool(const QString&, QString*)> remove) {
  removeFile() = std::move(remove);
}

QXNewZipWindowController::QXNewZipWindowController(NewArchiveDocuments* documents, QObject* parent)
    : QObject(parent), documents_(documents) {
  // The preference is read once, here. Later choices stay in format_ and carry over to the next
  // run of the dialog.
  format_ = UserDefaults::standard().integerForKey("prefsDefaultFormat");
}

// The dialog is made without a parent, so it has to be deleted here.
QXNewZipWindowController::~QXNewZipWindowController() { delete window_; }

QString QXNewZipWindowController::archiveTypeFromFormatChosen() const { return NewArchiveRules::archiveTypeFromFormat(format_); }

// Keeps the number, the combo box and the save panel's extension in step. It may be called before
// the dialog is built, when only the number is stored.
void QXNewZipWindowController::setSelectedFormatIndex(qint64 format) {
  format_ = format;
  if (formats_) {
    // Without the blocker, setCurrentIndex() would call back into this method through
    // currentIndexChanged. A number outside the list shows as no choice.
    const QSignalBlocker quiet(formats_);
    formats_->setCurrentIndex(format >= 0 && format < formats_->count() ? int(format) : -1);
  }
  if (panel_) panel_->setRequiredExtension(archiveTypeFromFormatChosen());
}

int QXNewZipWindowController::shownPage() const { return pages_ ? pages_->currentIndex() : -1; }

void QXNewZipWindowController::build() {
  // Deleting the old dialog takes its child widgets with it, so every widget pointer is set anew
  // below.
  delete window_;
  window_ = new QDialog;
  window_->setObjectName("NewZipWindow");
  window_->setWindowTitle(tr("New Zip File"));
  auto* col = new QVBoxLayout(window_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  pageBar_ = new QToolBar(window_);
  pageBar_->setObjectName("pageBar");
  pageBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  auto* group = new QActionGroup(pageBar_);
  newZipItem_ = pageBar_->addAction(QIcon::fromTheme("document-new"), tr("New Zip"));
  newZipItem_->setObjectName("newZipItem");
  // The doubled ampersand shows as a single one; alone it would mark a keyboard shortcut.
  zipNBurnItem_ = pageBar_->addAction(QIcon::fromTheme("media-optical-burn"), tr("Zip && Burn"));
  zipNBurnItem_->setObjectName("zipNBurnItem");
  for (QAction* item : {newZipItem_, zipNBurnItem_}) {
    item->setCheckable(true);
    group->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { toolbarItemPressed(item); });
  }
  triggerActionsOnToggle(pageBar_);
  col->addWidget(pageBar_);

  pages_ = new QStackedWidget(window_);
  col->addWidget(pages_, 1);

  // The new-archive page: the save panel with the format choice as its accessory.
  auto* accessory = new QWidget;
  accessory->setObjectName("saveAccessories");
  auto* formRow = new QHBoxLayout(accessory);
  formRow->addStretch();
  formRow->addWidget(new QLabel(tr("Format:"), accessory));
  formats_ = new QComboBox(accessory);
  formats_->setObjectName("formatChoice");
  formats_->addItems({tr("Zip"), tr("Zipx"), tr("LHA")});
  // Connected only after the items are added: filling an empty combo box selects its first item,
  // and that signal would overwrite the remembered format. The item's index is used directly as
  // the format number, so the order of the items matters.
  connect(formats_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) setSelectedFormatIndex(index);
  });
  formRow->addWidget(formats_);
  formRow->addStretch();
  PanelRequest request;
  request.kind = PanelRequest::Kind::Save;
  request.title = tr("New Zip File");
  request.prompt = tr("New");
  request.accessory = accessory;
  panel_ = new QXSavePanel(request, pages_);
  // A QDialog is a window of its own by default; this flag turns it into an ordinary child that
  // can be a page of the stack.
  panel_->setWindowFlags(Qt::Widget);
  // The panel's end becomes the dialog's end with the same code, which showDialogWithView() then
  // gets from runDialog().
  connect(panel_, &QDialog::finished, window_, [this](int result) {
    if (window_) window_->done(result);
  });
  pages_->addWidget(panel_);

  // The zip-and-burn page.
  zipNBurnView_ = new QWidget(pages_);
  zipNBurnView_->setObjectName("zipNBurnView");
  auto* burn = new QVBoxLayout(zipNBurnView_);
  auto* explain = new QLabel(tr("Make a new Zip file to burn to a disc."), zipNBurnView_);
  burn->addWidget(explain);
  auto* form = new QFormLayout();
  burnName_ = new QLineEdit(zipNBurnView_);
  burnName_->setObjectName("burnNameText");
  connect(burnName_, &QLineEdit::textChanged, this, &QXNewZipWindowController::controlTextDidChange);
  form->addRow(tr("Name:"), burnName_);
  burn->addLayout(form);
  burn->addStretch();
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  auto* cancel = new QPushButton(tr("Cancel"), zipNBurnView_);
  cancel->setObjectName("burnCancelButton");
  connect(cancel, &QPushButton::clicked, this, &QXNewZipWindowController::cancelPressed);
  burnNew_ = new QPushButton(tr("New"), zipNBurnView_);
  burnNew_->setObjectName("burnNewButton");
  burnNew_->setDefault(true);
  connect(burnNew_, &QPushButton::clicked, this, &QXNewZipWindowController::newPressed);
  buttons->addWidget(cancel);
  buttons->addWidget(burnNew_);
  burn->addLayout(buttons);
  zipNBurnView_->setMinimumSize(420, 160);
  pages_->addWidget(zipNBurnView_);
  // The name starts empty and textChanged comes only with an edit, so the disabled state is set by
  // hand.
  newEnabled_ = false;
  burnNew_->setEnabled(false);

  window_->resize(760, 540);
  // The layout is worked out now, because setView() may measure the stack before the window is
  // first shown.
  if (QLayout* l = window_->layout()) l->activate();
  saveWindowRect_ = QRect();
  selectedItem_ = newZipItem_;
}

void QXNewZipWindowController::showDialogWithView(int page) {
  // A page outside the range ends the program here.
  if (!(page >= NZNewZip && page < NZGuard)) qFatal("selectedView >= NZNewZip && selectedView < NZGuard");
  build();
  setSelectedFormatIndex(format_);
  QString folder = UserDefaults::standard().stringForKey("DefaultSavePath");
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  panel_->setDirectory(folder);
  QAction* item = page == NZNewZip ? newZipItem_ : zipNBurnItem_;
  item->setChecked(true);
  // The page is switched explicitly, since setChecked() does not emit triggered by itself. If the
  // switch has already happened, setView() finds the page shown and changes nothing.
  toolbarItemPressed(item);

  const int code = Prompter::shared().runDialog(window_);
  const PanelResult result = panel_->result();
  // The burn page ends here too: newPressed() makes its archive itself and then rejects the
  // dialog, so the code is not Accepted.
  if (code != QDialog::Accepted || !result.accepted || result.paths.isEmpty()) return;
  const QString path = result.paths.first();
  // exists() follows links and is false for one whose target is gone, so links are asked about
  // separately; such a link is in the way as well.
  if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
    QString error;
    if (!removeInTheWay(path, &error)) {
      Prompter::shared().runAlert({tr("\u201C%1\u201D could not be replaced.").arg(QFileInfo(path).fileName()), error, {},
                                   AlertRequest::Style::Warning});
      NewArchiveDocuments* documents = documents_;
      // The new document is asked for once control is back in the event loop, not from inside this
      // run. The lambda holds the documents pointer instead of this, so it does not depend on the
      // controller still being there.
      QTimer::singleShot(0, qApp, [documents] {
        if (documents) documents->newDocument();
      });
      return;
    }
  }
  if (documents_) documents_->makeArchive(path, archiveTypeFromFormatChosen(), false);
  // The folder is remembered only after an accepted save; a cancelled run or a failed replacement
  // leaves the old one.
  if (!result.directory.isEmpty()) UserDefaults::standard().setObject("DefaultSavePath", result.directory);
}

void QXNewZipWindowController::toolbarItemPressed(QAction* item) {
  if (item == newZipItem_) setView(NZNewZip);
  else if (item == zipNBurnItem_) setView(NZZipNBurn);
  selectedItem_ = item;
}

void QXNewZipWindowController::setView(int page) {
  if (!pages_ || !window_) return;
  const bool shown = pages_->currentIndex() == page;
  if (page == NZZipNBurn) {
    if (shown) return;
    // The geometry is kept before the window is fitted to the burn page, so that going back can
    // restore it.
    saveWindowRect_ = window_->geometry();
    const QRect frame = NewArchiveRules::grownFrame(window_->geometry(), pages_->size(), zipNBurnView_->minimumSize());
    pages_->setCurrentIndex(NZZipNBurn);
    window_->setGeometry(frame);
    burnName_->setFocus();
    return;
  }
  if (shown) return;
  pages_->setCurrentIndex(NZNewZip);
  // Any resizing done on the burn page is dropped here in favour of the stored geometry.
  if (saveWindowRect_.isValid()) window_->setGeometry(saveWindowRect_);
}

void QXNewZipWindowController::controlTextDidChange() {
  // The flag and the button change together; newPressed() checks the flag again, whatever way it
  // was called.
  newEnabled_ = NewArchiveRules::burnNameAllowed(burnName_->text());
  burnNew_->setEnabled(newEnabled_);
}

void QXNewZipWindowController::newPressed() {
  if (!newEnabled_) return;
  const QString folder = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvDB.XXXXXX");
  // On failure the dialog stays open with the typed name, so the user can try again or cancel.
  if (folder.isEmpty()) {
    Prompter::shared().runAlert({tr("A temporary folder for the new archive could not be made."), {}, {},
                                 AlertRequest::Style::Critical});
    return;
  }
  const QString type = archiveTypeFromFormatChosen();
  if (documents_) documents_->makeArchive(NewArchiveRules::burnArchivePath(folder, burnName_->text(), type), type, true);
  // Closing comes last, after the name has been read and the archive handed over. It is a reject,
  // which keeps showDialogWithView() from making a second archive out of the save panel's result.
  cancelPressed();
}

void QXNewZipWindowController::cancelPressed() {
  if (window_) window_->reject();
}

}  // namespace quova
