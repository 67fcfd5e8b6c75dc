// The archive window's copy-link commands, the link half of its mail commands and its Share command,
// over the copy-link and e-mail operations and the uploads: the network check, the service (the
// default share service, an account of a named cloud, or Linkora; with no default the share menu of
// the four, or for Share the guide), its sign-in when signed out, the split-archive refusal, the share
// folder, the rename window of an unsaved archive, and a cloud archive's own file (a changed one
// offered for saving back first). Main thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/cloud/CloudServiceVariant.h"
#include "core/cloud/QXPickerItem.h"

class QMenu;
class QWidget;

namespace quova {

class QXZipArchiveViewController;

namespace ArchiveLinkShares {

// Whether the action is one of the copy-link or link-mail commands.
bool handles(const QString& action);
// Runs a copy-link command; `accountIdentifier` names the account of a per-cloud command (none: the
// cloud's only account, or with several a menu of them).
void perform(QXZipArchiveViewController* vc, const QString& action, const QString& accountIdentifier = {});

// The menu of the cloud's accounts for a touch-bar share button of a cloud with several; the one chosen
// becomes the default share service and shares.
void offerDefaultShareAccounts(QXZipArchiveViewController* vc, const QString& cloudName);

void composePasteboardAndInsertTheLink(QXZipArchiveViewController* vc);
// Through an account of the cloud ("Dropbox", "Google Drive", "OneDrive"), or Linkora (no event).
void composePasteboardAndInsertTheLinkUsing(QXZipArchiveViewController* vc, const QString& cloudName,
                                            const QString& accountIdentifier);
// Through the service; `provider` names it in the usage event ("" sends none).
void composePasteboardAndInsertTheLinkWithCloudService(QXZipArchiveViewController* vc, const CloudServicePtr& service,
                                                       const QString& provider);

// The link mail: the cloud archive's own file, the default share service, or with none the menu of the
// four services' link-mail commands.
void composeMailAndInsertTheLink(QXZipArchiveViewController* vc);
// Through an account of the cloud, or Linkora (no event).
void composeMailAndInsertTheLinkUsing(QXZipArchiveViewController* vc, const QString& cloudName,
                                      const QString& accountIdentifier);
// The link mail through the service: the operation on the shared e-mail queue with the photo size and
// share source (the service's name is the share type); `completion` after a fresh upload's mail.
void composeMailAndInsertTheLinkWithCloudService(QXZipArchiveViewController* vc, const CloudServicePtr& service,
                                                 int resizeOption, const QString& shareSource,
                                                 std::function<void()> completion = {});

// The Share command: the share picker with a cloud link to the archive (the cloud archive's own file,
// an earlier share's upload while the archive is unchanged, or an upload to the default share service;
// with none the guide chooses it first, and an upload that does not fit offers the other services).
// `sender` anchors the picker; `senderTitle` is a button's title ("" for other senders).
void chooseFromSharingServicePicker(QXZipArchiveViewController* vc, QWidget* sender, const QString& senderTitle);
// The same from the window's toolbar item or its action pane's "Share elsewhere" button (by title).
void shareFromWindow(QXZipArchiveViewController* vc, QWidget* window, const QString& title);

// The share menu last shown when there was no default share service, or the account menu of a
// per-cloud command that named no account among several (the tests read it).
QMenu* lastShareMenu();

}  // namespace ArchiveLinkShares

}  // namespace quova
