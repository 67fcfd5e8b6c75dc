// What a cloud file's share link does once the picker item has it: copied to the clipboard, or put in a
// new e-mail message (the link, then the tail naming the product). A link the service refused (its
// reason, or an unverified e-mail address), or an empty one (the link could not be loaded), only shows
// why; the clipboard keeps what it held and no message is made.
#pragma once

#include <QString>
#include <functional>

namespace quova {

namespace PickerItemLinkActions {

// True when the clipboard now holds the link (the "copied" alert has been shown); without a link, the
// service's refusal (when it gave one) says why.
bool copySelfAsLink(const QString& link, const QString& refusal = {});
// True when a message was handed to the mail composer; `done` gets whether it reached a mail program or
// an opened draft.
bool mailSelfAsLink(const QString& link, std::function<void(bool composed)> done = {}, const QString& refusal = {});
// The alert that says why there is no link: the refusal, or the standard texts.
void showNoLink(const QString& link, const QString& refusal);
// The body of the link message.
QString mailBody(const QString& link);

}  // namespace PickerItemLinkActions

}  // namespace quova
