// The wizard's pages as widgets, with the controls the controller reads and sets; built in code in
// place of a layout file. Every page has its natural size, which the window takes when it shows it.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include "core/vaultsend/VaultsendPages.h"

namespace quova {

struct VaultsendViews {
  QMap<VaultsendPage, QWidget*> pages;
  QMap<VaultsendPage, QSize> sizes;

  // Step one.
  QWidget* initialView = nullptr;
  QWidget* listContentView = nullptr;
  QPushButton* selectFilesButton = nullptr;
  QToolButton* addFromPopUp = nullptr;
  QToolButton* listAddFromPopUp = nullptr;
  QTableWidget* fileTable = nullptr;
  QLabel* fileSizeLabel = nullptr;
  QLabel* fileSizeLabelTwo = nullptr;
  QPushButton* continueButton = nullptr;

  // Step two.
  QLineEdit* zipFileNameLabel = nullptr;
  QCheckBox* emailAttachmentCheckbox = nullptr;
  QCheckBox* emailLinkCheckbox = nullptr;
  QLabel* emailLinkLabel = nullptr;
  QPushButton* chooseAccountButton = nullptr;
  QLabel* cloudAccountNoticeView = nullptr;
  QCheckBox* encryptFileCheckbox = nullptr;
  QLabel* passwordLabel = nullptr;
  QToolButton* passwordVisibilityBtn = nullptr;
  QPushButton* passwordCopyBtn = nullptr;
  QPushButton* encryptSettingsButton = nullptr;
  QPushButton* stepTwoNextButton = nullptr;

  // Cloud list and account page.
  QList<QCheckBox*> cloudListCheckboxes;  // Linkora, Dropbox, Google Drive, OneDrive
  QList<QLabel*> accountLabels;           // the same order
  QList<QPushButton*> detailButtons;      // Dropbox, Google Drive, OneDrive
  QPushButton* linkoraLoginButton = nullptr;
  QLabel* cloudAccountAlertLabel = nullptr;
  QPushButton* cloudAccountDoneButton = nullptr;
  QLabel* cloudAccountTitleLabel = nullptr;
  QList<QWidget*> accountViews;
  QList<QCheckBox*> accountCheckboxes;
  QList<QPushButton*> signOutButtons;
  QPushButton* addAccountButton = nullptr;

  // Password page.
  QCheckBox* suggestPasswordCheckbox = nullptr;
  QCheckBox* customPasswordCheckbox = nullptr;
  QLabel* suggestPasswordLabel = nullptr;
  QLineEdit* customPasswordLabel = nullptr;
  QLineEdit* verificationPasswordLabel = nullptr;
  QPushButton* suggestPasswordCopyBtn = nullptr;
  QPushButton* customPasswordCopyBtn = nullptr;
  QLabel* suggestPasswordCopyNotice = nullptr;
  QLabel* customPasswordCopyNotice = nullptr;
  QLabel* customPasswordAlertLabel = nullptr;
  QPushButton* passwordOkButton = nullptr;

  // Step three.
  QWidget* watermarkEnableView = nullptr;
  QWidget* reducePhotoEnableView = nullptr;
  QWidget* convertPdfEnableView = nullptr;
  QWidget* combinePdfEnableView = nullptr;
  QLabel* convertTitleLabel = nullptr;
  QCheckBox* watermarkEnableCheckbox = nullptr;
  QCheckBox* reducePhotoEnableCheckbox = nullptr;
  QCheckBox* convertPdfEnableCheckbox = nullptr;
  QCheckBox* combinePdfEnableCheckbox = nullptr;
  QCheckBox* saveCopyEnableCheckbox = nullptr;
  QCheckBox* autoDeleteEnableCheckbox = nullptr;
  QWidget* autoDeleteEnableView = nullptr;
  QMap<VaultsendPage, QPushButton*> settingsButtons;
  QPushButton* shareButton = nullptr;
  int combineTop = 168;

  // Option pages.
  QCheckBox* watermarkSettingCheckbox = nullptr;
  QLineEdit* watermarkTextLabel = nullptr;
  QSlider* transparencySlider = nullptr;
  QCheckBox* dateStampCheckbox = nullptr;
  QCheckBox* timeStampCheckbox = nullptr;
  QList<QToolButton*> placementButtons;  // tags 3000 to 3008
  QList<QToolButton*> directionButtons;  // tags 2000 to 2003
  QLabel* watermarkDetailLabel = nullptr;
  QCheckBox* reducePhotoSettingCheckbox = nullptr;
  QList<QCheckBox*> reduceOptionButtons;  // sizes 1 to 6
  QLabel* reducephotoDetailLabel = nullptr;
  QCheckBox* convertPdfSettingCheckbox = nullptr;
  QLabel* convertpdfDetailLabel = nullptr;
  QCheckBox* combinePdfSettingCheckbox = nullptr;
  QLineEdit* combinePdfNameLabel = nullptr;
  QLabel* combinePdfAlertLabel = nullptr;
  QCheckBox* deleteOriginAfterCombineCheckbox = nullptr;
  QLabel* combinepdfDetailLabel = nullptr;
  QPushButton* combinePdfOkButton = nullptr;
  QCheckBox* saveCopySettingCheckbox = nullptr;
  QLabel* saveCopyPathLabel = nullptr;
  QLabel* saveCopyAlertLabel = nullptr;
  QPushButton* chooseSaveCopyButton = nullptr;
  QPushButton* saveCopyOkButton = nullptr;
  QLineEdit* expireDateTextField = nullptr;
  QSpinBox* expireDateStepper = nullptr;
  QPushButton* autoDeleteOkButton = nullptr;
  QPushButton* optionOkButton = nullptr;  // watermark, photo and convert pages share the back action

  // Finish, rating, survey, thanks.
  QLabel* finishImageView = nullptr;
  QLabel* finishLabel = nullptr;
  QProgressBar* waitPageProgressBar = nullptr;
  QLabel* waitPageProgressLabel = nullptr;
  QPushButton* waitFinishBtn = nullptr;
  QProgressBar* ratePageProgressBar = nullptr;
  QLabel* ratePageProgressLabel = nullptr;
  QPushButton* rateFinishBtn = nullptr;
  QList<QToolButton*> starButtons;  // tags 0 to 4
  QList<QCheckBox*> surveyButtons;  // email, cloud, conversions, other, encryption
  QWidget* surveyOptionsView = nullptr;
  QWidget* surveyOtherDetailView = nullptr;
  QPlainTextEdit* surveyOtherTextView = nullptr;
  QPushButton* surveyOtherDetailBackBtn = nullptr;
  QPushButton* skipSurveyBtn = nullptr;
  QPushButton* surveySubmitBtn = nullptr;
  QPushButton* privacyPolicyBtn = nullptr;

  // Back buttons of every page that has one.
  QMap<VaultsendPage, QPushButton*> backButtons;
};

// Builds every page as a child of `window`, hidden.
void buildVaultsendViews(QWidget* window, VaultsendViews& v);
// An image of the wizard's own set (":/vaultsend/NAME").
QIcon vaultsendIcon(const QString& name);

}  // namespace quova
