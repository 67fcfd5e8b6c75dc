// The sign-in chooser (see CloudSignInDialog.h).
#include "ui/cloud/CloudSignInDialog.h"
#include "core/cloud/CloudNames.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "platform/MainThread.h"

namespace quova {
namespace {

QString DisplayName(Stratoline::CloudKind kind) { return CloudNames::nameOfKind(kind); }

}  // namespace

CloudSignInDialog::CloudSignInDialog(Stratoline::CloudKind kind, bool rcloneAvailable,
                                     std::vector<Stratoline::RemoteInfo> remotes, QWidget* parent)
    : QDialog(parent), kind_(kind) {
  setObjectName("cloudSignInDialog");
  setWindowTitle(QString("Sign in to %1").arg(DisplayName(kind)));
  auto* layout = new QVBoxLayout(this);
  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_);

  auto* choose = new QWidget(pages_);
  auto* form = new QVBoxLayout(choose);
  remotes_ = new QComboBox(choose);
  remotes_->setObjectName("remotes");
  for (auto& r : remotes) remotes_->addItem(QString::fromStdString(r.name));
  if (!rcloneAvailable) {
    auto* missing = new QLabel("rclone is missing. Install rclone 1.60 or later to sign in to clouds.", choose);
    missing->setObjectName("rcloneMissing");
    missing->setWordWrap(true);
    form->addWidget(missing);
  } else if (kind == Stratoline::CloudKind::Linkora) {
    form->addWidget(new QLabel("Share through a folder of one of your rclone remotes:", choose));
    auto* fields = new QFormLayout;
    folder_ = new QLineEdit(choose);
    folder_->setObjectName("folder");
    folder_->setPlaceholderText("Quova links");
    fields->addRow("Remote:", remotes_);
    fields->addRow("Folder:", folder_);
    form->addLayout(fields);
  } else {
    form->addWidget(new QLabel(QString("Sign in to a %1 account:").arg(DisplayName(kind)), choose));
    newAccount_ = new QRadioButton("A new account (sign in in your browser)", choose);
    newAccount_->setObjectName("newAccount");
    existing_ = new QRadioButton("An existing rclone remote:", choose);
    existing_->setObjectName("existingRemote");
    newAccount_->setChecked(true);
    existing_->setEnabled(!remotes.empty());
    remotes_->setEnabled(false);
    connect(existing_, &QRadioButton::toggled, remotes_, &QWidget::setEnabled);
    form->addWidget(newAccount_);
    form->addWidget(existing_);
    form->addWidget(remotes_);
  }
  if (!rcloneAvailable || kind != Stratoline::CloudKind::Linkora) remotes_->setVisible(rcloneAvailable);
  pages_->addWidget(choose);

  auto* wait = new QWidget(pages_);
  auto* waitLayout = new QVBoxLayout(wait);
  waiting_ = new QLabel("Waiting for the browser…", wait);
  waiting_->setObjectName("waiting");
  waitLayout->addWidget(waiting_);
  waitLayout->addWidget(new QLabel(QString("Sign in to %1 in the browser window, then come back.").arg(DisplayName(kind)), wait));
  pages_->addWidget(wait);

  auto* buttons = new QDialogButtonBox(this);
  signIn_ = buttons->addButton("Sign In", QDialogButtonBox::AcceptRole);
  signIn_->setObjectName("signIn");
  signIn_->setDefault(true);
  cancel_ = buttons->addButton(rcloneAvailable ? "Cancel" : "Close", QDialogButtonBox::RejectRole);
  cancel_->setObjectName("cancel");
  if (!rcloneAvailable || (kind == Stratoline::CloudKind::Linkora && remotes.empty())) signIn_->setEnabled(false);
  layout->addWidget(buttons);
  connect(signIn_, &QPushButton::clicked, this, &CloudSignInDialog::signIn);
  connect(cancel_, &QPushButton::clicked, this, &CloudSignInDialog::cancel);
}

void CloudSignInDialog::signIn() {
  Stratoline::LoginChoice choice;
  if (kind_ == Stratoline::CloudKind::Linkora) {
    choice.action = Stratoline::LoginChoice::Action::LinkoraFolder;
    choice.remote = remotes_->currentText().toStdString();
    choice.folder = folder_ ? folder_->text().toStdString() : std::string();
  } else if (existing_ && existing_->isChecked()) {
    choice.action = Stratoline::LoginChoice::Action::ExistingRemote;
    choice.remote = remotes_->currentText().toStdString();
  } else {
    choice.action = Stratoline::LoginChoice::Action::NewAccount;
  }
  signIn_->setEnabled(false);
  if (choice.action == Stratoline::LoginChoice::Action::NewAccount) showWaiting();
  emit chosen(choice);
}

void CloudSignInDialog::cancel() {
  emit cancelledByUser();
  reject();
}

void CloudSignInDialog::showWaiting() {
  pages_->setCurrentIndex(1);
  signIn_->setVisible(false);
  cancel_->setText("Cancel");
}

bool CloudSignInDialog::isWaiting() const { return pages_->currentIndex() == 1; }

void installCloudSignInChooser() { Stratoline::CloudServiceFactory::setLoginChooser(cloudSignInChooser()); }

Stratoline::LoginChooser cloudSignInChooser() {
  return [](std::shared_ptr<Stratoline::LoginSession> session) {
    MainThread::post([session] {
      auto* dialog = new CloudSignInDialog(session->kind(), Stratoline::CloudServiceFactory::rcloneAvailable(),
                                           session->remotes());
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->setModal(true);
      QPointer<CloudSignInDialog> guard(dialog);
      session->setFinishedHandler([guard] {
        MainThread::post([guard] {
          if (guard) guard->close();
        });
      });
      QObject::connect(dialog, &CloudSignInDialog::chosen, dialog,
                       [session](const Stratoline::LoginChoice& choice) { session->choose(choice); });
      QObject::connect(dialog, &CloudSignInDialog::cancelledByUser, dialog, [session] { session->cancel(); });
      // Closing the window any other way cancels too (a finished sign-in ignores it).
      QObject::connect(dialog, &QDialog::rejected, dialog, [session] { session->cancel(); });
      dialog->show();
    });
  };
}

}  // namespace quova
