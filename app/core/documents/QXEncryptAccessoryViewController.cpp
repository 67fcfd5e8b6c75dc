// The view is a plain widget tree: the encrypt box, the password fields (enabled while the box is on),
// the add-way menu with the tags as item data, and the filter menu. Showing the view runs
// viewWillAppear through an event filter.
#include "core/documents/QXEncryptAccessoryViewController.h"

#include <QEvent>
#include <QFormLayout>
#include <QVBoxLayout>

#include "core/documents/DocumentStrings.h"
#include "core/documents/QXFilterOperation.h"

namespace quova {
namespace {

// Holds the accessory's answers in plain members and treats the widgets as a replaceable mirror of
// them. Setters change a member and call sync(), which pushes the members into the widgets, while
// user edits come back through the handlers connected in makeView(). syncing_ keeps the two
// directions apart, so a push is not taken for an edit. The filter choice is kept by FilterPopup
// and copied back after it changes. A show event passes through the event filter to
// viewWillAppear(), which resets the add way.
class ShowWatcher : public QObject {
 public:
  ShowWatcher(QObject* parent, std::function<void()> shown) : QObject(parent), shown_(std::move(shown)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) shown_();
    return false;
  }

 private:
  std::function<void()> shown_;
};

}  // namespace

QXEncryptAccessoryViewController::QXEncryptAccessoryViewController(QObject* parent) : QObject(parent) {}

// view_ is a QPointer, so it is null when a panel has already freed the view, and the delete then
// does nothing.
QXEncryptAccessoryViewController::~QXEncryptAccessoryViewController() { delete view_.data(); }

QWidget* QXEncryptAccessoryViewController::view() {
  if (!view_) makeView();
  return view_;
}

void QXEncryptAccessoryViewController::makeView() {
  view_ = new QWidget;
  view_->setObjectName("ZipAccessoryView");
  // The watcher is a child of the view, so it goes with the view it watches and a remade view gets
  // its own.
  view_->installEventFilter(new ShowWatcher(view_, [this]() { viewWillAppear(); }));
  auto* layout = new QVBoxLayout(view_);
  encryptBox_ = new QCheckBox(localizedString("Encrypt added files"), view_);
  encryptBox_->setObjectName("encryptAddFiles");
  connect(encryptBox_, &QCheckBox::toggled, this, [this](bool on) {
    if (!syncing_) setEncryptAddFiles(on);
  });
  layout->addWidget(encryptBox_);
  fields_ = new PasswordFields(view_);
  connect(fields_, &PasswordFields::passwordsMatchChanged, this, [this]() {
    // sync() writes the fields one at a time. Without this check, a new password just written
    // could bring the old verify entry back into verify_ before sync() had reached it.
    if (syncing_ || !fields_) return;
    password_ = fields_->password();
    verify_ = fields_->verifyPassword();
    showPassword_ = fields_->showPassword();
    emit passwordsMatchChanged();
  });
  layout->addWidget(fields_);
  auto* form = new QFormLayout;
  addWayTitle_ = new QLabel(localizedString("Add way:"), view_);
  addWayTitle_->setObjectName("addWaySelectTitle");
  addWayMenu_ = new QComboBox(view_);
  addWayMenu_->setObjectName("addWaySelectMenu");
  // activated is sent only for the user's choice, so the setCurrentIndex calls elsewhere do not
  // run selectAddWay.
  connect(addWayMenu_, QOverload<int>::of(&QComboBox::activated), this, &QXEncryptAccessoryViewController::selectAddWay);
  form->addRow(addWayTitle_, addWayMenu_);
  filterTitle_ = new QLabel(localizedString("Filter:"), view_);
  filterTitle_->setObjectName("filterTitleLabel");
  filters_ = new FilterPopup(view_);
  connect(filters_, &FilterPopup::filterSelected, this, [this](int index) {
    selectFilterIndex_ = index;
    lastSelectFilter_ = filters_->lastSelectFilter();
    if (filterSelectBlock) filterSelectBlock(index);
  });
  // The pop-up follows the filter editor itself; the chosen index and title follow it.
  connect(filters_, &FilterPopup::filterListUpdated, this, [this](int index) {
    selectFilterIndex_ = index;
    lastSelectFilter_ = filters_->lastSelectFilter();
  });
  form->addRow(filterTitle_, filters_);
  layout->addLayout(form);
  fillAddWayMenu();
  filters_->showFilterAt(selectFilterIndex_);
  lastSelectFilter_ = filters_->lastSelectFilter();
  // This comes after all the widgets are made, because sync() tests only view_ and then uses
  // encryptBox_ and fields_ directly.
  sync();
}

void QXEncryptAccessoryViewController::fillAddWayMenu() {
  if (!addWayMenu_) return;
  addWayMenu_->clear();
  addWayMenu_->addItem(localizedString("Add to Zip"), 0);
  if (!limitAddWay_) {
    addWayMenu_->addItem(localizedString("Update to Zip"), 1);
    addWayMenu_->addItem(localizedString("Freshen to Zip"), 2);
  }
  addWayMenu_->addItem(localizedString("Move to Zip"), 3);
  // The menu is searched by tag, not position: in the limited menu tag 3 is item 1. With addWay_ 1
  // and the limit on, findData gives -1, so item 0 is shown and addWay_ falls back to 0.
  const int item = addWayMenu_->findData(addWay_);
  addWayMenu_->setCurrentIndex(item >= 0 ? item : 0);
  if (item < 0) addWay_ = 0;
  addWayMenu_->setVisible(showAddWay_);
  addWayTitle_->setVisible(showAddWay_);
}

void QXEncryptAccessoryViewController::sync() {
  if (!view_) return;
  syncing_ = true;
  encryptBox_->setEnabled(useEncryption_);
  encryptBox_->setChecked(encryptAddFiles_);
  if (fields_->showPassword() != showPassword_) fields_->setShowPassword(showPassword_);
  if (fields_->password() != password_) fields_->setPassword(password_);
  if (fields_->verifyPassword() != verify_) fields_->setVerifyPassword(verify_);
  fields_->setEnabled(useEncryption_ && encryptAddFiles_);
  syncing_ = false;
}

// The fields' own signal is ignored during sync(), so the change is announced here, which also
// works while there is no view.
void QXEncryptAccessoryViewController::setPassword(const QString& p) {
  password_ = p;
  sync();
  emit passwordsMatchChanged();
}

void QXEncryptAccessoryViewController::setVerifyPassword(const QString& v) {
  verify_ = v;
  sync();
  emit passwordsMatchChanged();
}

void QXEncryptAccessoryViewController::setEncryptAddFiles(bool on) {
  encryptAddFiles_ = useEncryption_ && on;
  sync();
}

// Making encryption possible again does not bring encryptAddFiles_ back; it has to be turned on
// anew.
void QXEncryptAccessoryViewController::setUseEncryption(bool possible) {
  setShowPassword(false);
  useEncryption_ = possible;
  if (!possible) encryptAddFiles_ = false;
  sync();
}

// After this any non-empty password matches, whatever the verify entry held: "abc" against "ab"
// becomes "abc" twice.
void QXEncryptAccessoryViewController::setShowPassword(bool show) {
  showPassword_ = show;
  verify_ = password_;
  sync();
  emit passwordsMatchChanged();
}

// With show false the limit argument is ignored and the earlier limit stays. Without a view the
// flags are only stored, and makeView() applies them later.
void QXEncryptAccessoryViewController::showMultiOptions(bool show, bool limit) {
  showAddWay_ = show;
  if (show) limitAddWay_ = limit;
  fillAddWayMenu();
}

void QXEncryptAccessoryViewController::selectAddWay(int item) {
  if (!addWayMenu_ || item < 0 || item >= addWayMenu_->count()) return;
  addWayMenu_->setCurrentIndex(item);
  addWay_ = addWayMenu_->itemData(item).toInt();
}

QString QXEncryptAccessoryViewController::lastSelectFilter() const { return lastSelectFilter_; }

QVariantList QXEncryptAccessoryViewController::filterListArray() const {
  // Before the view exists the list comes straight from QXFilterOperation, so callers need not
  // make the view first.
  return filters_ ? filters_->filterListArray() : QXFilterOperation::filterList();
}

void QXEncryptAccessoryViewController::filterSelectAction(int item) {
  if (filters_) filters_->filterSelectAction(item);
}

void QXEncryptAccessoryViewController::updateFilterList() {
  if (filters_) filters_->initFilterMenu();
}

void QXEncryptAccessoryViewController::viewWillAppear() {
  if (filters_) {
    syncing_ = true;
    filters_->showFilterAt(selectFilterIndex_);
    syncing_ = false;
    // Read back so that the members hold what the pop-up really shows, even if it did not take the
    // index asked for.
    selectFilterIndex_ = filters_->selectFilterIndex();
    lastSelectFilter_ = filters_->lastSelectFilter();
  }
  addWay_ = 0;
  if (addWayMenu_) addWayMenu_->setCurrentIndex(0);
}

}  // namespace quova
