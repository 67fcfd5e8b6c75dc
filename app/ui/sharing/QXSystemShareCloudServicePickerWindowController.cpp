// Each row's text is the service's display name; the Linkora row adds a comment line, drawn by the
// row delegate under the name. A row keeps its position in the account list as its data.
#include "ui/sharing/QXSystemShareCloudServicePickerWindowController.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QMap>
#include <QSet>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "base/shell/TextUtilities.h"
#include "core/cloud/QXCloudServiceAccount.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "platform/Prompter.h"
#include "stratoline/CloudServiceFactory.h"

namespace quova {
namespace {

// Custom item roles for the list. The comment role holds the small second line, and a row without
// one is drawn with its name alone; the account role holds the row's index into accounts_, which
// getSelectedCloudService reads back.
constexpr int kCommentRole = Qt::UserRole + 1;
constexpr int kAccountRole = Qt::UserRole + 2;

// Icon, name, and the Linkora row's comment below the name.
class AccountRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    return {s.width(), std::max(44, s.height())};
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString comment = index.data(kCommentRole).toString();
    // Text and icon are emptied in the copied option so that the style paints just the background
    // and selection. Both are drawn by hand below from the index; left in place, they would appear
    // twice.
    o.text.clear();
    o.icon = QIcon();
    QStyle* style = o.widget ? o.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
    const QRect r = option.rect;
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    const QIcon::Mode mode = (option.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled;
    icon.paint(painter, QRect(r.left() + 12, r.top() + (r.height() - 32) / 2, 32, 32), Qt::AlignCenter, mode);
    // The pen and font set below must not leak into whatever is painted next with this painter,
    // hence the save and the matching restore.
    painter->save();
    const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // The icon ends 44 px from the left, so text starting at 56 keeps a 12 px gap, and the width
    // less 60 leaves 4 px free on the right.
    const QRect text(r.left() + 56, r.top(), r.width() - 60, r.height());
    if (comment.isEmpty()) {
      painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
    } else {
      // The name sits at the bottom of the upper half and the comment at the top of the lower
      // half, so they meet in the middle. In a 44 px row the name gets 4 to 22 and the comment 22
      // to 42.
      painter->drawText(text.adjusted(0, 4, 0, -r.height() / 2), Qt::AlignBottom | Qt::AlignLeft,
                        index.data(Qt::DisplayRole).toString());
      QFont small = painter->font();
      small.setPointSizeF(small.pointSizeF() * 0.85);
      painter->setFont(small);
      painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
      painter->drawText(text.adjusted(0, r.height() / 2, 0, -2), Qt::AlignTop | Qt::AlignLeft, comment);
    }
    painter->restore();
  }
};

// Maps a cloud's untranslated name to the dialog's answer code. The codes do not follow the row
// order: Google Drive is listed before Dropbox but answers 3. An unknown name gives 0, which
// callers read as no choice.
int codeForName(const QString& name) {
  if (name == "Linkora") return 1;
  if (name == "Dropbox") return 2;
  if (name == "Google Drive") return 3;
  if (name == "OneDrive") return 4;
  return 0;
}

}  // namespace

QXSystemShareCloudServicePickerWindowController::QXSystemShareCloudServicePickerWindowController(QWidget* parent)
    : QDialog(parent) {
  setObjectName("SystemShareCloudServicePickerWindow");
  setWindowTitle(tr("Share"));
  setMinimumSize(440, 360);
  auto* layout = new QVBoxLayout(this);
  detail_ = new QLabel(this);
  detail_->setTextFormat(Qt::PlainText);
  detail_->setObjectName("systemShareWindowDetail");
  detail_->setWordWrap(true);
  layout->addWidget(detail_);
  list_ = new QListView(this);
  list_->setObjectName("cloudServiceList");
  model_ = new QStandardItemModel(this);
  list_->setModel(model_);
  // The view does not take ownership of a delegate, so the list is made its parent to have it
  // deleted along with the list.
  list_->setItemDelegate(new AccountRowDelegate(list_));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The selection model exists only once setModel has run, so this connection has to come after
  // it.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &QXSystemShareCloudServicePickerWindowController::updateContinue);
  layout->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("cancelButton");
  continue_ = new QPushButton(tr("Continue"), this);
  continue_->setObjectName("continueButton");
  continue_->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, &QXSystemShareCloudServicePickerWindowController::cancelPushed);
  connect(continue_, &QPushButton::clicked, this, &QXSystemShareCloudServicePickerWindowController::continuePushed);
  buttons->addWidget(cancel);
  buttons->addWidget(continue_);
  layout->addLayout(buttons);
  detail_->setText(detailText());
  // Comes last because loading ends in updateContinue, which needs both the list's selection model
  // and continue_.
  loadUserDefaultAccountList();
}

QXSystemShareCloudServicePickerWindowController::~QXSystemShareCloudServicePickerWindowController() = default;

// Rebuilds accounts_ first and then one row per entry in the same order, so row i stands for
// accounts_[i]. Any selection is lost. With two Google Drive identifiers, none for Dropbox and one
// for OneDrive, all with a service, the list has five rows: Linkora, two, one and one.
void QXSystemShareCloudServicePickerWindowController::loadUserDefaultAccountList() {
  accounts_.clear();
  accounts_ << QXCloudServiceAccount::create(
      "Linkora", Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora));
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  const QVariantMap identifiers = registry.getMutliCloudIdentifierDictionary();
  for (const QString cloud : {"Google Drive", "Dropbox", "OneDrive"}) {
    const QStringList ids = identifiers.value(cloud).toStringList();
    if (ids.isEmpty()) {
      // A cloud without accounts still gets a row, under a newly generated identifier.
      const QString fresh = QXSingletonCloudServiceDictionary::generateAccountIdentiferWithCloudName(cloud);
      accounts_ << QXCloudServiceAccount::create(cloud, registry.getCloudServiceWithCloudName(cloud, fresh));
      continue;
    }
    for (const QString& id : ids)
      if (CloudServicePtr service = registry.getCloudServiceWithCloudName(cloud, id))
        accounts_ << QXCloudServiceAccount::create(cloud, service);
  }
  model_->clear();
  for (int i = 0; i < accounts_.size(); ++i) {
    const QString name = accounts_[i]->cloudServiceName();
    auto* item = new QStandardItem(style()->standardIcon(QStyle::SP_DriveNetIcon), name);
    const QString account = accounts_[i]->cloudServiceNameWithAccount();
    if (name == "Linkora") item->setData(tr("No account needed."), kCommentRole);
    else if (account != name) item->setToolTip(TextUtilities::plainToolTip(account));
    item->setData(i, kAccountRole);
    // A cloud that makes no share links is no choice for sharing one.
    const CloudServicePtr service = accounts_[i]->getCloudService();
    // An account without a service object counts as able to make links, so its row is not disabled
    // on that ground.
    const bool links = !service || service->canMakeShareLinks();
    // Runs after the Linkora comment is set, so this reason replaces that one when both apply.
    if (!links) item->setData(tr("Makes no share links."), kCommentRole);
    // The enabled flag drives both the greyed drawing in the delegate and the check in
    // updateContinue.
    item->setEnabled(links && !removed_.contains(name) && !removed_.contains(accountKey(service)));
    model_->appendRow(item);
  }
  // Clearing the model resets the selection without a selectionChanged signal, so the button has
  // to be updated by hand.
  updateContinue();
}

// Builds entries such as "Dropbox/abc" for an account with identifier abc. The bare cloud name is
// a wider entry that matches all of that cloud's accounts, so the identifier must stay in the key.
QString QXSystemShareCloudServicePickerWindowController::accountKey(const CloudServicePtr& service) {
  const QString name = QXSingletonCloudServiceDictionary::getCloudServiceName(service);
  if (!service || name == "Linkora") return name;
  return name + '/' + QString::fromStdString(service->getAccountIdentifier());
}

// Only records the key, skipping empty and repeated ones; the row itself changes at the next
// loadUserDefaultAccountList.
void QXSystemShareCloudServicePickerWindowController::removeCloudServiceAccount(const CloudServicePtr& service) {
  const QString key = accountKey(service);
  if (!key.isEmpty() && !removed_.contains(key)) removed_ << key;
}

int QXSystemShareCloudServicePickerWindowController::fullCloudCount() const {
  QMap<QString, bool> full;  // cloud -> every account removed so far
  for (const auto& account : accounts_) {
    const QString name = account->cloudServiceName();
    const bool removed = removed_.contains(name) || removed_.contains(accountKey(account->getCloudService()));
    // Starts at true for a cloud's first account and stays true only while each further one is
    // removed. Two Dropbox accounts with just the first removed give true, then false, so Dropbox
    // is not counted.
    full[name] = full.value(name, true) && removed;
  }
  return int(std::count(full.cbegin(), full.cend(), true));
}

// Leaves the visible list and text as they are; the next run picks up the change.
void QXSystemShareCloudServicePickerWindowController::resetCloudServiceListConfigure() {
  isRetry_ = false;
  isConfigure_ = false;
  removed_.clear();
}

QString QXSystemShareCloudServicePickerWindowController::detailText() const {
  // Retry wins when both flags are set.
  if (isRetry_)
    return tr("You do not have enough space in any of your current cloud services to share this file. Would you "
              "like to add a cloud service listed below?");
  if (isConfigure_)
    return tr("Select a cloud service from the list of services below to upload files. Then, Quova will provide "
              "links to the uploaded files via social media and e-mail.");
  return tr("Which cloud service do you want to use to share this Zip file?");
}

void QXSystemShareCloudServicePickerWindowController::selectRow(int row) {
  list_->setCurrentIndex(model_->index(row, 0));
}

// Works from the row's display text, so that text must remain the plain service name; a decorated
// or translated one would yield 0.
int QXSystemShareCloudServicePickerWindowController::selectedCloudService() const {
  const QModelIndexList rows = list_->selectionModel()->selectedIndexes();
  if (rows.isEmpty()) return 0;
  return codeForName(rows.first().data(Qt::DisplayRole).toString());
}

CloudServicePtr QXSystemShareCloudServicePickerWindowController::getSelectedCloudService() const {
  const QModelIndexList rows = list_->selectionModel()->selectedIndexes();
  if (rows.isEmpty()) return nullptr;
  const int i = rows.first().data(kAccountRole).toInt();
  return i >= 0 && i < accounts_.size() ? accounts_[i]->getCloudService() : nullptr;
}

void QXSystemShareCloudServicePickerWindowController::updateContinue() {
  const QModelIndexList rows = list_->selectionModel()->selectedIndexes();
  continue_->setEnabled(!rows.isEmpty() && (rows.first().flags() & Qt::ItemIsEnabled));
}

int QXSystemShareCloudServicePickerWindowController::run() {
  // Reloading here applies the flags and removed entries set since the last showing, and leaves
  // Continue off until a row is selected.
  loadUserDefaultAccountList();
  detail_->setText(detailText());
  const int code = Prompter::shared().runDialog(this);
  hide();
  // Any result outside 0 to 4 is folded into no choice, for example -1 or 5.
  return code < 0 || code > 4 ? 0 : code;
}

int QXSystemShareCloudServicePickerWindowController::showModal() {
  completion_ = nullptr;
  return run();
}

void QXSystemShareCloudServicePickerWindowController::showModalWithCompletionBlock(
    std::function<void(CloudServicePtr)> block) {
  completion_ = std::move(block);
  const int code = run();
  // The list is not rebuilt after the window closes, so the selection still names the row that
  // Continue accepted. On cancel the block is not called.
  if (code != 0 && completion_) completion_(getSelectedCloudService());
  completion_ = nullptr;
}

void QXSystemShareCloudServicePickerWindowController::continuePushed() {
  // The method is public and can be called without the button, so the enabled state is checked
  // again.
  if (!continue_->isEnabled()) return;
  done(selectedCloudService());
}

// Also reached through reject, so Escape and closing the window answer 0 as well.
void QXSystemShareCloudServicePickerWindowController::cancelPushed() { done(0); }

}  // namespace quova
