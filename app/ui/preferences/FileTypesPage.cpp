// Applications are desktop entries, titled by their file names without ".desktop", which is what the
// default's name and the setter match. The entries are read once for all the pop-ups, and each icon
// is made once: the themed icon an entry names, else the file's own.
#include "ui/preferences/FileTypesPage.h"

#include <QComboBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QHash>
#include <QIcon>

#include "base/shell/WorkspaceAdditions.h"
#include "platform/DesktopApplications.h"
#include "platform/Prompter.h"

namespace quova {
namespace {

// Lists for each group of archive extensions the applications that can open it, and hands the
// user's choice to a setter that makes it the default. The table in groups() drives it all: the
// constructor makes one pop-up per row, and the methods pair pop-up i with row i.
// setupAssociationsLists must run after construction to fill the lists, as the constructor leaves
// them without items. A group's first extension decides what its pop-up shows, while a choice is
// applied to each extension of the group.
QString entryName(const QString& path) {
  QString n = QFileInfo(path).fileName();
  // The 8 characters of ".desktop" go and inner dots stay, so "org.example.App.desktop" gives
  // "org.example.App".
  if (n.endsWith(".desktop")) n.chop(8);
  return n;
}

}  // namespace

// The row order is shared with popUps_, so a row added here gets its pop-up and form row from the
// constructor. The first extension of a row matters most, as the list and the current item are
// taken from it.
const QList<FileTypesPage::Group>& FileTypesPage::groups() {
  static const QList<Group> g = {
      {"Zip", "zipOpenWithSelector", {"zip"}},
      {"Zipx", "zipXOpenWithSelector", {"zipx"}},
      {"LHA", "LhaLhzOpenWithSelector", {"lha", "lzh"}},
      {"RAR", "rarOpenWithSelector", {"rar"}},
      {"7z", "zip7OpenWithSelector", {"7z"}},
      {"tar", "tarOpenWithSelector", {"tar"}},
      {"gzip", "gzOpenWithSelector", {"gz", "tgz"}},
      {"compress", "zOpenWithSelector", {"z", "tz", "taz"}},
      {"xz", "xzOpenWithSelector", {"xz", "txz"}},
      {"bzip2", "bzipOpenWithSelecttor", {"bz", "bz2", "tbz", "tbz2"}},
      {"Disk images", "vdiskOpenWithSelector", {"vhd", "vmdk"}},
  };
  return g;
}

FileTypesPage::FileTypesPage(QWidget* parent) : QWidget(parent), setter_(&WorkspaceAdditions::setDefaultApplication) {
  setObjectName("fileTypesView");
  setFixedSize(560, 470);
  auto* form = new QFormLayout(this);
  for (const Group& g : groups()) {
    auto* button = new QComboBox(this);
    button->setObjectName(g.name);
    button->setIconSize(QSize(16, 16));
    button->setMinimumWidth(260);
    // Shown while the current index is -1, which is how a type without a default appears.
    button->setPlaceholderText("No application");
    form->addRow(QString("%1 (%2):").arg(g.format, g.extensions.join(", ")), button);
    popUps_ << button;
    // QComboBox emits activated only for a user's choice, so filling a list or selecting the
    // default from code never calls the setter. It also fires when the current item is picked
    // again, which applies that application to the whole group once more.
    connect(button, &QComboBox::activated, this, [this, button] { setDefaultHandlerForButton(button); });
  }
}

QString FileTypesPage::ownName() { return entryName(WorkspaceAdditions::ownDesktopEntryPath()); }

// The match is exact and case-sensitive: "tgz" is found in row 6 and gives popUps_[6], while an
// extension in no row gives null.
QComboBox* FileTypesPage::popUpForExtension(const QString& extension) const {
  for (int i = 0; i < groups().size(); ++i)
    if (groups()[i].extensions.contains(extension)) return popUps_[i];
  return nullptr;
}

void FileTypesPage::setupAssociationsLists() {
  const QList<DesktopEntry> entries = DesktopApplications::entries();
  QHash<QString, QString> iconNames;
  for (const DesktopEntry& e : entries) iconNames.insert(e.path, e.icon);
  QFileIconProvider files;
  QHash<QString, QIcon> icons;
  // The lambda captures locals by reference, so it must not be kept beyond this call. An
  // application that opens several groups is looked up once and then served from the cache.
  const auto icon = [&](const QString& path) {
    auto it = icons.find(path);
    if (it != icons.end()) return *it;
    QIcon made = QIcon::fromTheme(iconNames.value(path));
    if (made.isNull()) made = files.icon(QFileInfo(path));
    return *icons.insert(path, made);
  };
  for (int i = 0; i < groups().size(); ++i)
    setupPopupButton(popUps_[i], groups()[i].extensions.first(), entries, icon);
}

void FileTypesPage::setupPopupButton(QComboBox* button, const QString& extension, const QList<DesktopEntry>& entries,
                                     const std::function<QIcon(const QString&)>& icon) {
  // Clearing first lets the lists be filled again without doubled items.
  button->clear();
  const QString own = ownName();
  button->addItem(icon(WorkspaceAdditions::ownDesktopEntryPath()), own);
  for (const QString& path :
       WorkspaceAdditions::applicationListForFileExtension(extension, entries).value_or(QStringList())) {
    const QString title = entryName(path);
    // This application is already item 0, so its own entry is skipped here. The others carry their
    // path as item data; item 0 has none.
    if (title != own) button->addItem(icon(path), title, path);
  }
  setDefaultApplicationForButton(button, extension, entries);
}

void FileTypesPage::setDefaultApplicationForButton(QComboBox* button, const QString& extension) {
  setDefaultApplicationForButton(button, extension, DesktopApplications::entries());
}

void FileTypesPage::setDefaultApplicationForButton(QComboBox* button, const QString& extension,
                                                   const QList<DesktopEntry>& entries) {
  // No default and no application that declares the type: none is shown as the current one (Quova
  // is the type's application only once its own entry says so).
  const QString name = WorkspaceAdditions::defaultApplicationNameForFileExtension(extension, entries);
  // An index of -1 clears the selection. findText also gives -1 for a name that is not in the
  // list, so both cases end at the placeholder.
  button->setCurrentIndex(name.isEmpty() ? -1 : button->findText(name));
}

void FileTypesPage::setDefaultHandlerForButton(QComboBox* button) {
  const int group = popUps_.indexOf(button);
  if (group < 0) return;
  const QString title = button->currentText();
  const QStringList& extensions = groups()[group].extensions;
  for (const QString& extension : extensions) {
    if (setter_(title, extension)) continue;
    // The overload without entries reads them afresh, so the pop-up shows the default as it stands
    // after the refusal.
    setDefaultApplicationForButton(button, extensions.first());
    Prompter::shared().beginAlertSheet(window(),
                                       {"Could not set target application as default handler.",
                                        "Check target application bundle ID existence", {"OK"}, AlertRequest::Style::Warning},
                                       [](int) {});
    return;
  }
}

}  // namespace quova
