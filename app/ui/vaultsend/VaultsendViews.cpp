// Plain layouts of labels, check boxes and buttons; the controller wires their signals.
#include "ui/vaultsend/VaultsendViews.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>

// The images live in this static library's resources, which the program does not load by itself.
static void initImages() { Q_INIT_RESOURCE(vaultsend_images); }

namespace quova {

// Takes the bare image name: "icon_vaultsend_drop" becomes ":/vaultsend/icon_vaultsend_drop.svg".
// Go through this function for these images, because a QIcon built straight from such a path
// before the first call here would not find the resource.
QIcon vaultsendIcon(const QString& name) {
  // The comma expression makes the registration part of a static's initialiser, so it runs once,
  // on the first call, even with several threads. initImages stays at global scope because
  // Q_INIT_RESOURCE cannot be used inside a namespace.
  static const bool loaded = (initImages(), true);
  (void)loaded;
  return QIcon(":/vaultsend/" + name + ".svg");
}

namespace {

// Makes a page's widget and files it and its size under the same key. The size is only recorded
// here, not applied, and the page joins no layout of the window. A second call for the same key
// would replace the entry and leave the first widget behind as a hidden child.
QWidget* page(QWidget* window, VaultsendViews& v, VaultsendPage which, QSize size) {
  auto* w = new QWidget(window);
  // Child widgets appear with their parent unless they were hidden explicitly. Without this,
  // showing the window would show every page at once, one on top of another.
  w->hide();
  v.pages[which] = w;
  v.sizes[which] = size;
  return w;
}

// Scales the parent's inherited font instead of setting a fixed size, so headings follow the
// user's font: 10 pt becomes 13 pt.
QLabel* title(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  // A QLabel guesses by default whether its text is rich text. Plain text keeps a name containing
  // angle brackets or tags exactly as written, which matters for the labels here whose text is set
  // later.
  l->setTextFormat(Qt::PlainText);
  QFont f = l->font();
  f.setPointSizeF(f.pointSizeF() * 1.3);
  f.setBold(true);
  l->setFont(f);
  return l;
}

// Lays out Back on the left and the page's main button on the right, and files Back under the
// page's key so that it can be wired by page. The layout returned has no parent yet: the caller
// must add it to the page's layout, which then owns it.
QHBoxLayout* buttonRow(QWidget* parent, VaultsendViews& v, VaultsendPage which, QPushButton* main) {
  auto* row = new QHBoxLayout;
  auto* back = new QPushButton("Back", parent);
  v.backButtons[which] = back;
  row->addWidget(back);
  row->addStretch();
  // The cloud detail page passes null and gets a Back button alone.
  if (main) row->addWidget(main);
  return row;
}

// Builds one check box row and hands the new widgets back through the pointers. box must not be
// null; settings may be, and the row then has no button. The caller still has to add the row to a
// layout, so the order of creation does not fix the order on the page.
QWidget* optionRow(QWidget* parent, const QString& text, QCheckBox** box, QPushButton** settings) {
  auto* row = new QWidget(parent);
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 2, 0, 2);
  *box = new QCheckBox(text, row);
  // The stretch gives the box all the spare width, so the Settings buttons line up at the right
  // edge from row to row.
  l->addWidget(*box, 1);
  if (settings) {
    *settings = new QPushButton("Settings...", row);
    l->addWidget(*settings);
  }
  return row;
}

// Holds two alternative contents in one page: the drop invitation for an empty list, and the file
// table. Both sit in the same layout, where a hidden widget takes no room, so switching between
// them only needs one hidden and the other shown.
void buildStepOne(QWidget* window, VaultsendViews& v) {
  QWidget* p = page(window, v, VaultsendPage::StepOne, {520, 360});
  auto* l = new QVBoxLayout(p);
  v.initialView = new QWidget(p);
  auto* il = new QVBoxLayout(v.initialView);
  il->addWidget(title("Send files securely", v.initialView), 0, Qt::AlignHCenter);
  auto* drop = new QLabel(v.initialView);
  drop->setPixmap(vaultsendIcon("icon_vaultsend_drop").pixmap(96, 96));
  drop->setAlignment(Qt::AlignCenter);
  il->addWidget(drop, 1);
  il->addWidget(new QLabel("Drop files and folders here, or", v.initialView), 0, Qt::AlignHCenter);
  auto* row = new QHBoxLayout;
  v.selectFilesButton = new QPushButton("Select Files", v.initialView);
  v.selectFilesButton->setToolTip("Select Files");
  v.addFromPopUp = new QToolButton(v.initialView);
  v.addFromPopUp->setText("+");
  v.addFromPopUp->setToolTip("Add From");
  v.addFromPopUp->setAccessibleName("Add From");
  // With InstantPopup a press opens the button's menu at once and the button's own action is not
  // triggered, so work belongs on the menu's items and not on a click of the button.
  v.addFromPopUp->setPopupMode(QToolButton::InstantPopup);
  row->addStretch();
  row->addWidget(v.selectFilesButton);
  row->addWidget(v.addFromPopUp);
  row->addStretch();
  il->addLayout(row);
  l->addWidget(v.initialView);

  v.listContentView = new QWidget(p);
  auto* ll = new QVBoxLayout(v.listContentView);
  ll->addWidget(title("Files to share", v.listContentView));
  // The single column is created here, before any rows, because the stretch mode set below for
  // section 0 needs that section to exist.
  v.fileTable = new QTableWidget(0, 1, v.listContentView);
  v.fileTable->setAccessibleName("Files to share");
  v.fileTable->horizontalHeader()->hide();
  v.fileTable->verticalHeader()->hide();
  v.fileTable->setShowGrid(false);
  v.fileTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  v.fileTable->setSelectionMode(QAbstractItemView::SingleSelection);
  v.fileTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v.fileTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  // Applies to rows inserted later too. A row view needs 28 pixels for its 24 pixel icon and its 2
  // pixel margins above and below, so 36 leaves some air around it.
  v.fileTable->verticalHeader()->setDefaultSectionSize(36);
  // The selected row's own view marks it.
  QPalette rows = v.fileTable->palette();
  // The row view paints a partly transparent grey, so the style's own selection colour would show
  // through it and change the contrast that grey was chosen for.
  rows.setColor(QPalette::Highlight, Qt::transparent);
  v.fileTable->setPalette(rows);
  ll->addWidget(v.fileTable, 1);
  v.fileSizeLabel = new QLabel(v.listContentView);
  v.fileSizeLabel->setTextFormat(Qt::PlainText);
  v.fileSizeLabelTwo = new QLabel(v.listContentView);
  v.fileSizeLabelTwo->setTextFormat(Qt::PlainText);
  v.fileSizeLabelTwo->hide();
  auto* bottom = new QHBoxLayout;
  v.listAddFromPopUp = new QToolButton(v.listContentView);
  v.listAddFromPopUp->setText("+");
  v.listAddFromPopUp->setToolTip("Add From");
  v.listAddFromPopUp->setAccessibleName("Add From");
  v.listAddFromPopUp->setPopupMode(QToolButton::InstantPopup);
  bottom->addWidget(v.listAddFromPopUp);
  bottom->addWidget(v.fileSizeLabel, 1);
  v.continueButton = new QPushButton("Continue", v.listContentView);
  v.continueButton->setDefault(true);
  bottom->addWidget(v.continueButton);
  ll->addLayout(bottom);
  l->addWidget(v.listContentView);
  // Starts hidden because the list starts empty; exactly one of the two views should be visible at
  // a time.
  v.listContentView->hide();
}

void buildStepTwo(QWidget* window, VaultsendViews& v) {
  QWidget* p = page(window, v, VaultsendPage::StepTwo, {520, 360});
  auto* l = new QVBoxLayout(p);
  l->addWidget(title("Name and delivery", p));
  l->addWidget(new QLabel("Archive name:", p));
  v.zipFileNameLabel = new QLineEdit(p);
  l->addWidget(v.zipFileNameLabel);
  // This box and the link box below are independent as far as Qt knows: no button group joins
  // them. Any rule that one excludes the other has to be kept by their handlers.
  v.emailAttachmentCheckbox = new QCheckBox("Email as attachment", p);
  v.emailAttachmentCheckbox->setChecked(true);
  l->addWidget(v.emailAttachmentCheckbox);
  auto* link = new QHBoxLayout;
  v.emailLinkCheckbox = new QCheckBox("Email a link through", p);
  v.emailLinkLabel = new QLabel("Add account", p);
  v.emailLinkLabel->setTextFormat(Qt::PlainText);
  v.chooseAccountButton = new QPushButton("Choose...", p);
  link->addWidget(v.emailLinkCheckbox);
  link->addWidget(v.emailLinkLabel, 1);
  link->addWidget(v.chooseAccountButton);
  l->addLayout(link);
  v.cloudAccountNoticeView = new QLabel("Add a cloud account to share a link to the archive.", p);
  v.cloudAccountNoticeView->hide();
  l->addWidget(v.cloudAccountNoticeView);
  auto* enc = new QHBoxLayout;
  v.encryptFileCheckbox = new QCheckBox("Protect with a password", p);
  v.encryptSettingsButton = new QPushButton("Settings...", p);
  enc->addWidget(v.encryptFileCheckbox, 1);
  enc->addWidget(v.encryptSettingsButton);
  l->addLayout(enc);
  auto* pw = new QHBoxLayout;
  v.passwordLabel = new QLabel(p);
  v.passwordLabel->setTextFormat(Qt::PlainText);
  v.passwordVisibilityBtn = new QToolButton(p);
  v.passwordVisibilityBtn->setIcon(vaultsendIcon("icon_show_password"));
  // A QIcon does not give back the name it was loaded from, so the name is kept beside it as a
  // property. Code that changes the icon has to change both, or the two disagree about which state
  // is shown.
  v.passwordVisibilityBtn->setProperty("image", "icon_show_password");
  v.passwordCopyBtn = new QPushButton("Copy", p);
  pw->addWidget(v.passwordLabel, 1);
  pw->addWidget(v.passwordVisibilityBtn);
  pw->addWidget(v.passwordCopyBtn);
  l->addLayout(pw);
  // The password, its visibility button and Copy form one line and start hidden together, in step
  // with the protect box, which starts unchecked.
  v.passwordLabel->hide();
  v.passwordVisibilityBtn->hide();
  v.passwordCopyBtn->hide();
  l->addStretch();
  v.stepTwoNextButton = new QPushButton("Next", p);
  v.stepTwoNextButton->setDefault(true);
  l->addLayout(buttonRow(p, v, VaultsendPage::StepTwo, v.stepTwoNextButton));
}

// Builds the list of services and the page for one service's accounts. The position in a list is
// what links a service's or an account's widgets, so the lists must be filled in the same order.
void buildClouds(QWidget* window, VaultsendViews& v) {
  QWidget* p = page(window, v, VaultsendPage::CloudList, {520, 400});
  auto* l = new QVBoxLayout(p);
  l->addWidget(title("Share a link through", p));
  auto* grid = new QGridLayout;
  // The order here fixes the indices of cloudListCheckboxes and accountLabels. Moving a name
  // shifts them, and the first place is special: it gets the log in button and its own line of
  // text.
  const QStringList names = {"Linkora", "Dropbox", "Google Drive", "OneDrive"};
  for (int i = 0; i < names.size(); ++i) {
    auto* box = new QCheckBox(names[i], p);
    auto* line = new QLabel(i == 0 ? "Create an account for free or log in" : "Add account", p);
    line->setTextFormat(Qt::PlainText);
    v.cloudListCheckboxes << box;
    v.accountLabels << line;
    grid->addWidget(box, i, 0);
    grid->addWidget(line, i, 1);
    if (i == 0) {
      v.linkoraLoginButton = new QPushButton("Log In", p);
      grid->addWidget(v.linkoraLoginButton, i, 2);
    } else {
      // The first service has no entry in detailButtons, so that list runs one behind the others:
      // Dropbox is check box 1 but detail button 0, and OneDrive is 3 and 2.
      auto* detail = new QPushButton("Accounts...", p);
      v.detailButtons << detail;
      grid->addWidget(detail, i, 2);
    }
  }
  l->addLayout(grid);
  v.cloudAccountAlertLabel = new QLabel(p);
  v.cloudAccountAlertLabel->setTextFormat(Qt::PlainText);
  v.cloudAccountAlertLabel->setStyleSheet("color: #c0392b");
  l->addWidget(v.cloudAccountAlertLabel);
  l->addStretch();
  v.cloudAccountDoneButton = new QPushButton("Done", p);
  l->addLayout(buttonRow(p, v, VaultsendPage::CloudList, v.cloudAccountDoneButton));

  QWidget* d = page(window, v, VaultsendPage::CloudDetail, {520, 320});
  auto* dl = new QVBoxLayout(d);
  v.cloudAccountTitleLabel = title("", d);
  dl->addWidget(v.cloudAccountTitleLabel);
  // The page has a fixed three account rows, whose texts are filled in later. Accounts beyond the
  // third would have no row, and indices into accountViews, accountCheckboxes and signOutButtons
  // must stay within 0 to 2.
  for (int i = 0; i < 3; ++i) {
    auto* view = new QWidget(d);
    auto* row = new QHBoxLayout(view);
    auto* box = new QCheckBox(view);
    // All three boxes carry the same tag, so it cannot tell the rows apart; the position in
    // accountCheckboxes does.
    box->setProperty("tag", 1000);
    auto* out = new QPushButton("Sign Out", view);
    row->addWidget(box, 1);
    row->addWidget(out);
    v.accountViews << view;
    v.accountCheckboxes << box;
    v.signOutButtons << out;
    dl->addWidget(view);
  }
  v.addAccountButton = new QPushButton("Add account", d);
  dl->addWidget(v.addAccountButton, 0, Qt::AlignLeft);
  dl->addStretch();
  dl->addLayout(buttonRow(d, v, VaultsendPage::CloudDetail, nullptr));
}

// Offers a suggested password or the user's own. The page has an OK button but no Back, so it has
// no entry in backButtons, and a lookup there by this page must expect none.
void buildEncrypt(QWidget* window, VaultsendViews& v) {
  QWidget* p = page(window, v, VaultsendPage::Encrypt, {520, 400});
  auto* l = new QVBoxLayout(p);
  l->addWidget(title("Password", p));
  v.suggestPasswordCheckbox = new QCheckBox("Use the suggested password", p);
  v.suggestPasswordCheckbox->setChecked(true);
  l->addWidget(v.suggestPasswordCheckbox);
  auto* s = new QHBoxLayout;
  v.suggestPasswordLabel = new QLabel(p);
  v.suggestPasswordLabel->setTextFormat(Qt::PlainText);
  // Lets the user mark the password with the mouse and copy part or all of it by hand, which a
  // plain label does not allow.
  v.suggestPasswordLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  v.suggestPasswordCopyBtn = new QPushButton("Copy", p);
  v.suggestPasswordCopyNotice = new QLabel("Copied", p);
  s->addWidget(v.suggestPasswordLabel, 1);
  s->addWidget(v.suggestPasswordCopyNotice);
  s->addWidget(v.suggestPasswordCopyBtn);
  l->addLayout(s);
  v.customPasswordCheckbox = new QCheckBox("Use my own password", p);
  l->addWidget(v.customPasswordCheckbox);
  v.customPasswordLabel = new QLineEdit(p);
  // Only the display is masked; text() still returns the typed characters, so the two fields can
  // be compared directly.
  v.customPasswordLabel->setEchoMode(QLineEdit::Password);
  v.customPasswordLabel->setPlaceholderText("Password");
  v.verificationPasswordLabel = new QLineEdit(p);
  v.verificationPasswordLabel->setEchoMode(QLineEdit::Password);
  v.verificationPasswordLabel->setPlaceholderText("Verify");
  l->addWidget(v.customPasswordLabel);
  l->addWidget(v.verificationPasswordLabel);
  auto* c = new QHBoxLayout;
  v.customPasswordAlertLabel = new QLabel(p);
  v.customPasswordAlertLabel->setTextFormat(Qt::PlainText);
  v.customPasswordAlertLabel->setStyleSheet("color: #c0392b");
  v.customPasswordCopyNotice = new QLabel("Copied", p);
  v.customPasswordCopyBtn = new QPushButton("Copy", p);
  c->addWidget(v.customPasswordAlertLabel, 1);
  c->addWidget(v.customPasswordCopyNotice);
  c->addWidget(v.customPasswordCopyBtn);
  l->addLayout(c);
  // From here the starting state is set to match the suggested box, which is checked above: no
  // copy notice, no alert, and nothing of the user's own to copy. A change to the default choice
  // has to change these lines with it.
  v.suggestPasswordCopyNotice->hide();
  v.customPasswordCopyNotice->hide();
  v.customPasswordAlertLabel->hide();
  v.customPasswordCopyBtn->setEnabled(false);
  // Read-only stops typing but leaves the fields looking normal and lets code set their text. They
  // have to be made writable when the user's own password is chosen.
  v.customPasswordLabel->setReadOnly(true);
  v.verificationPasswordLabel->setReadOnly(true);
  l->addStretch();
  v.passwordOkButton = new QPushButton("OK", p);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(v.passwordOkButton);
  l->addLayout(row);
}

// Each option has a row here and a page of its own, and settingsButtons is keyed by the page that
// the button opens. Most of those pages repeat the option's check box as a separate widget, so the
// two states have to be kept equal by the handlers.
void buildStepThree(QWidget* window, VaultsendViews& v) {
  QWidget* p = page(window, v, VaultsendPage::StepThree, {520, 490});
  auto* l = new QVBoxLayout(p);
  l->addWidget(title("Options", p));
  v.convertTitleLabel = new QLabel("Conversions", p);
  l->addWidget(v.convertTitleLabel);
  // One variable serves every row: optionRow overwrites it, so it must be stored in
  // settingsButtons before the next call.
  QPushButton* s = nullptr;
  // Built first but placed last among the conversions; the order on the page comes from the
  // addWidget calls below.
  v.combinePdfEnableView = optionRow(p, "Combine into one PDF", &v.combinePdfEnableCheckbox, &s);
  v.settingsButtons[VaultsendPage::CombinePdf] = s;
  v.watermarkEnableView = optionRow(p, "Add a watermark", &v.watermarkEnableCheckbox, &s);
  v.settingsButtons[VaultsendPage::Watermark] = s;
  v.reducePhotoEnableView = optionRow(p, "Make photos smaller", &v.reducePhotoEnableCheckbox, &s);
  v.settingsButtons[VaultsendPage::ReducePhoto] = s;
  v.convertPdfEnableView = optionRow(p, "Convert images to PDF", &v.convertPdfEnableCheckbox, &s);
  v.settingsButtons[VaultsendPage::ConvertPdf] = s;
  l->addWidget(v.watermarkEnableView);
  l->addWidget(v.reducePhotoEnableView);
  l->addWidget(v.convertPdfEnableView);
  l->addWidget(v.combinePdfEnableView);
  l->addWidget(new QLabel("Delivery", p));
  QWidget* copy = optionRow(p, "Save a copy on this computer", &v.saveCopyEnableCheckbox, &s);
  v.settingsButtons[VaultsendPage::SaveCopy] = s;
  l->addWidget(copy);
  // The 30 in this text repeats the starting value of the field and the spin box on the AutoDelete
  // page. Nothing links them here, so a new default has to be set in all three places.
  v.autoDeleteEnableView = optionRow(p, "Delete file from the cloud in 30 day(s)", &v.autoDeleteEnableCheckbox, &s);
  v.settingsButtons[VaultsendPage::AutoDelete] = s;
  l->addWidget(v.autoDeleteEnableView);
  l->addStretch();
  v.shareButton = new QPushButton("Share", p);
  v.shareButton->setDefault(true);
  l->addLayout(buttonRow(p, v, VaultsendPage::StepThree, v.shareButton));
}

// Pushes OK to the bottom right of an option page. It must be the last call for the page, as
// anything added afterwards would land below the button. The caller decides where the button is
// filed: in backButtons, or in a member of its own.
QPushButton* okRow(QWidget* p, QVBoxLayout* l) {
  auto* ok = new QPushButton("OK", p);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  l->addStretch();
  l->addLayout(row);
  return ok;
}

// Each page is built in its own block, so p and l always mean the page at hand. AutoDelete is the
// one page here without a check box for its option; its switch is only on step three.
void buildOptionPages(QWidget* window, VaultsendViews& v) {
  {
    QWidget* p = page(window, v, VaultsendPage::Watermark, {520, 440});
    auto* l = new QVBoxLayout(p);
    v.watermarkSettingCheckbox = new QCheckBox("Add a watermark", p);
    l->addWidget(v.watermarkSettingCheckbox);
    v.watermarkDetailLabel = new QLabel(p);
    v.watermarkDetailLabel->setTextFormat(Qt::PlainText);
    v.watermarkDetailLabel->setWordWrap(true);
    l->addWidget(v.watermarkDetailLabel);
    v.watermarkTextLabel = new QLineEdit(p);
    l->addWidget(v.watermarkTextLabel);
    auto* stamps = new QHBoxLayout;
    v.dateStampCheckbox = new QCheckBox("Date stamp", p);
    v.timeStampCheckbox = new QCheckBox("Time stamp", p);
    stamps->addWidget(v.dateStampCheckbox);
    stamps->addWidget(v.timeStampCheckbox);
    l->addLayout(stamps);
    auto* t = new QHBoxLayout;
    t->addWidget(new QLabel("Opacity", p));
    v.transparencySlider = new QSlider(Qt::Horizontal, p);
    // The range has to come before the value: a new slider ends at 99, so setting 100 first would
    // be cut to 99. The slider holds whole numbers, so code that wants a fraction has to divide.
    v.transparencySlider->setRange(0, 100);
    v.transparencySlider->setValue(100);
    t->addWidget(v.transparencySlider, 1);
    l->addLayout(t);
    auto* grids = new QHBoxLayout;
    auto* place = new QGridLayout;
    // Fills a three by three grid row by row. Button 5 gets tag 3005 and lands in row 1, column 2,
    // the right end of the middle row; the tag less 3000 is the index in placementButtons.
    for (int i = 0; i < 9; ++i) {
      auto* b = new QToolButton(p);
      b->setProperty("tag", 3000 + i);
      b->setFixedSize(28, 28);
      v.placementButtons << b;
      place->addWidget(b, i / 3, i % 3);
    }
    auto* dir = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
      auto* b = new QToolButton(p);
      // Direction tags start at 2000 and so cannot be mistaken for placement tags. The tag less
      // 2000 is the index in directionButtons.
      b->setProperty("tag", 2000 + i);
      b->setIconSize({24, 24});
      v.directionButtons << b;
      dir->addWidget(b);
    }
    grids->addLayout(place);
    grids->addSpacing(30);
    grids->addLayout(dir);
    grids->addStretch();
    l->addLayout(grids);
    v.optionOkButton = okRow(p, l);
  }
  {
    QWidget* p = page(window, v, VaultsendPage::ReducePhoto, {520, 400});
    auto* l = new QVBoxLayout(p);
    v.reducePhotoSettingCheckbox = new QCheckBox("Make photos smaller", p);
    l->addWidget(v.reducePhotoSettingCheckbox);
    v.reducephotoDetailLabel = new QLabel(p);
    v.reducephotoDetailLabel->setTextFormat(Qt::PlainText);
    v.reducephotoDetailLabel->setWordWrap(true);
    l->addWidget(v.reducephotoDetailLabel);
    const QStringList sizes = {"2880 x 2304", "2560 x 1600", "1280 x 1024", "1024 x 768", "800 x 600", "640 x 480"};
    for (int i = 0; i < sizes.size(); ++i) {
      auto* b = new QCheckBox(sizes[i], p);
      // Tags count from 1 while the list counts from 0: "1280 x 1024" is button 2 with tag 3. Code
      // must not use one as the other. No size is checked here, so the choice has to be shown by
      // the controller.
      b->setProperty("tag", i + 1);
      v.reduceOptionButtons << b;
      l->addWidget(b);
    }
    auto* ok = okRow(p, l);
    // OK is filed as this page's back button, so it can be wired like any Back; ConvertPdf does
    // the same. The other option pages keep their OK in a member instead.
    v.backButtons[VaultsendPage::ReducePhoto] = ok;
  }
  {
    QWidget* p = page(window, v, VaultsendPage::ConvertPdf, {520, 300});
    auto* l = new QVBoxLayout(p);
    v.convertPdfSettingCheckbox = new QCheckBox("Convert images to PDF", p);
    l->addWidget(v.convertPdfSettingCheckbox);
    v.convertpdfDetailLabel = new QLabel(p);
    v.convertpdfDetailLabel->setTextFormat(Qt::PlainText);
    v.convertpdfDetailLabel->setWordWrap(true);
    l->addWidget(v.convertpdfDetailLabel);
    v.backButtons[VaultsendPage::ConvertPdf] = okRow(p, l);
  }
  {
    QWidget* p = page(window, v, VaultsendPage::CombinePdf, {520, 360});
    auto* l = new QVBoxLayout(p);
    v.combinePdfSettingCheckbox = new QCheckBox("Combine into one PDF", p);
    l->addWidget(v.combinePdfSettingCheckbox);
    v.combinepdfDetailLabel = new QLabel(p);
    v.combinepdfDetailLabel->setTextFormat(Qt::PlainText);
    v.combinepdfDetailLabel->setWordWrap(true);
    l->addWidget(v.combinepdfDetailLabel);
    l->addWidget(new QLabel("PDF name:", p));
    v.combinePdfNameLabel = new QLineEdit(p);
    // The name is locked and the delete box below is disabled because the combine box starts
    // unchecked; both have to be released when it is checked.
    v.combinePdfNameLabel->setReadOnly(true);
    l->addWidget(v.combinePdfNameLabel);
    v.combinePdfAlertLabel = new QLabel(p);
    v.combinePdfAlertLabel->setTextFormat(Qt::PlainText);
    v.combinePdfAlertLabel->setStyleSheet("color: #c0392b");
    l->addWidget(v.combinePdfAlertLabel);
    v.deleteOriginAfterCombineCheckbox = new QCheckBox("Delete the combined files once shared", p);
    v.deleteOriginAfterCombineCheckbox->setEnabled(false);
    l->addWidget(v.deleteOriginAfterCombineCheckbox);
    v.combinePdfOkButton = okRow(p, l);
  }
  {
    QWidget* p = page(window, v, VaultsendPage::SaveCopy, {520, 300});
    auto* l = new QVBoxLayout(p);
    v.saveCopySettingCheckbox = new QCheckBox("Save a copy on this computer", p);
    l->addWidget(v.saveCopySettingCheckbox);
    auto* row = new QHBoxLayout;
    v.saveCopyPathLabel = new QLabel(p);
    v.saveCopyPathLabel->setTextFormat(Qt::PlainText);
    v.chooseSaveCopyButton = new QPushButton("Choose...", p);
    row->addWidget(v.saveCopyPathLabel, 1);
    row->addWidget(v.chooseSaveCopyButton);
    l->addLayout(row);
    v.saveCopyAlertLabel = new QLabel(p);
    v.saveCopyAlertLabel->setTextFormat(Qt::PlainText);
    v.saveCopyAlertLabel->setStyleSheet("color: #c0392b");
    l->addWidget(v.saveCopyAlertLabel);
    v.saveCopyOkButton = okRow(p, l);
  }
  {
    QWidget* p = page(window, v, VaultsendPage::AutoDelete, {520, 300});
    auto* l = new QVBoxLayout(p);
    l->addWidget(new QLabel("Delete the uploaded file from the cloud after", p));
    auto* row = new QHBoxLayout;
    // The field takes free text and has no validator, while the spin box beside it only holds 1 to
    // 1825. They are separate widgets, so a change in one has to be carried to the other by a
    // handler.
    v.expireDateTextField = new QLineEdit("30", p);
    v.expireDateTextField->setMaximumWidth(80);
    v.expireDateStepper = new QSpinBox(p);
    v.expireDateStepper->setRange(1, 1825);
    v.expireDateStepper->setValue(30);
    row->addWidget(v.expireDateTextField);
    row->addWidget(v.expireDateStepper);
    row->addWidget(new QLabel("day(s)", p));
    row->addStretch();
    l->addLayout(row);
    v.autoDeleteOkButton = okRow(p, l);
  }
}

// Builds the plain and the rating page from one body, so both can show the same progress and
// result. Each has its own bar, line and button, filed in separate members, and code that reports
// progress has to pick the set of the page on view.
void buildFinish(QWidget* window, VaultsendViews& v) {
  for (VaultsendPage which : {VaultsendPage::Finish, VaultsendPage::Rate}) {
    const bool rate = which == VaultsendPage::Rate;
    QWidget* p = page(window, v, which, {520, rate ? 420 : 360});
    auto* l = new QVBoxLayout(p);
    auto* image = new QLabel(p);
    image->setAlignment(Qt::AlignCenter);
    auto* label = title("One moment please...", p);
    label->setAlignment(Qt::AlignCenter);
    auto* bar = new QProgressBar(p);
    bar->setRange(0, 100);
    auto* line = new QLabel("Zipping and Sharing file...", p);
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    auto* button = new QPushButton(rate ? "Skip" : "Finish", p);
    l->addWidget(image);
    l->addWidget(label);
    l->addWidget(bar);
    l->addWidget(line);
    if (rate) {
      l->addWidget(new QLabel("How do you like sharing this way?", p), 0, Qt::AlignHCenter);
      auto* stars = new QHBoxLayout;
      stars->addStretch();
      for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(p);
        // Star tags count from 0, so the fourth star has tag 3 and a rating in stars is the tag
        // plus one.
        b->setProperty("tag", i);
        b->setIconSize({28, 28});
        b->setAutoRaise(true);
        v.starButtons << b;
        stars->addWidget(b);
      }
      stars->addStretch();
      l->addLayout(stars);
      v.ratePageProgressBar = bar;
      v.ratePageProgressLabel = line;
      v.rateFinishBtn = button;
    } else {
      v.finishImageView = image;
      v.finishLabel = label;
      v.waitPageProgressBar = bar;
      v.waitPageProgressLabel = line;
      v.waitFinishBtn = button;
    }
    l->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    l->addLayout(row);
    // The image and title are also reachable from the page itself, which is the only way to the
    // rating page's pair, as only the plain page's go into members. They are stored as QObject
    // pointers, so a reader has to cast them back to QLabel. The page owns both labels, so the
    // pointers last as long as it does.
    p->setProperty("imageLabel", QVariant::fromValue<QObject*>(image));
    p->setProperty("titleLabel", QVariant::fromValue<QObject*>(label));
  }
}

void buildSurvey(QWidget* window, VaultsendViews& v) {
  QWidget* p = page(window, v, VaultsendPage::Survey, {520, 440});
  auto* l = new QVBoxLayout(p);
  l->addWidget(title("What could we do better?", p));
  v.surveyOptionsView = new QWidget(p);
  auto* ol = new QVBoxLayout(v.surveyOptionsView);
  // The position is the index of the answer in surveyButtons. "Something else" is 3 and not the
  // last, so it must not be looked up as the final button.
  for (const char* text : {"Sending by e-mail", "Cloud accounts", "Conversions", "Something else", "Encryption"}) {
    auto* b = new QCheckBox(text, v.surveyOptionsView);
    v.surveyButtons << b;
    ol->addWidget(b);
  }
  l->addWidget(v.surveyOptionsView);
  v.surveyOtherDetailView = new QWidget(p);
  auto* dl = new QVBoxLayout(v.surveyOtherDetailView);
  v.surveyOtherTextView = new QPlainTextEdit(v.surveyOtherDetailView);
  dl->addWidget(v.surveyOtherTextView);
  l->addWidget(v.surveyOtherDetailView);
  // The free text starts hidden along with its Back button, and they should be shown together
  // while the options are hidden. That Back is kept out of backButtons, so wiring by page does not
  // reach it.
  v.surveyOtherDetailView->hide();
  auto* row = new QHBoxLayout;
  v.surveyOtherDetailBackBtn = new QPushButton("Back", p);
  v.surveyOtherDetailBackBtn->hide();
  v.privacyPolicyBtn = new QPushButton("Privacy Policy", p);
  v.privacyPolicyBtn->setFlat(true);
  v.skipSurveyBtn = new QPushButton("Skip", p);
  v.surveySubmitBtn = new QPushButton("Submit", p);
  row->addWidget(v.surveyOtherDetailBackBtn);
  row->addWidget(v.privacyPolicyBtn);
  row->addStretch();
  row->addWidget(v.skipSurveyBtn);
  row->addWidget(v.surveySubmitBtn);
  l->addStretch();
  l->addLayout(row);

  // This page has no button at all, so leaving it is up to the controller or the window's own
  // close button.
  QWidget* t = page(window, v, VaultsendPage::Thanks, {520, 300});
  auto* tl = new QVBoxLayout(t);
  auto* thanks = title("Thank you for your feedback!", t);
  thanks->setAlignment(Qt::AlignCenter);
  tl->addWidget(thanks, 1);
}

}  // namespace

// Call it once for each VaultsendViews: the lists are appended to, so a second call would double
// them and break every index. No builder reads what another stored. The window owns all the
// widgets through their parents, so the pointers in v must not be used after it is gone. Every
// page is hidden on return, and the caller has to show the first.
void buildVaultsendViews(QWidget* window, VaultsendViews& v) {
  buildStepOne(window, v);
  buildStepTwo(window, v);
  buildClouds(window, v);
  buildEncrypt(window, v);
  buildStepThree(window, v);
  buildOptionPages(window, v);
  buildFinish(window, v);
  buildSurvey(window, v);
}

}  // namespace quova
