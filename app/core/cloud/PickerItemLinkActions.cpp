// The alerts of the link actions come from the strings table; the mail goes through the mail composer.
#include "core/cloud/PickerItemLinkActions.h"

#include <QGuiApplication>
#include <QClipboard>

#include "base/shell/MailTail.h"
#include "platform/MailComposer.h"
#include "platform/Prompter.h"
#include "platform/StringsTable.h"

namespace quova::PickerItemLinkActions {

namespace {

constexpr const char* kNotVerified = "kCopyLinkToPasteboardEmailNotVerified";

// Shows why there is no link; false when there is one.
bool refusedLink(const QString& link, const QString& refusal) {
  if (link != kNotVerified && !link.isEmpty()) return false;
  showNoLink(link, refusal);
  return true;
}

}  // namespace

void showNoLink(const QString& link, const QString& refusal) {
  const QString why = link == kNotVerified      ? StringsTable::localized(kNotVerified)
                      : !refusal.isEmpty() ? refusal
                                           : StringsTable::localized("kCopyLinkToPasteboardNoLink");
  Prompter::shared().runAlert({StringsTable::localized("kCopyLinkToPasteboardTitle"), why, {}, AlertRequest::Style::Warning});
}

bool copySelfAsLink(const QString& link, const QString& refusal) {
  if (refusedLink(link, refusal)) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(link);
  if (clipboard->text() != link) return false;  // a failed write shows nothing
  Prompter::shared().runAlert({StringsTable::localized("kCopyLinkToPasteboardTitle"),
                               StringsTable::localized("kCopyLinkToPasteboardMessage"), {},
                               AlertRequest::Style::Informational});
  return true;
}

QString mailBody(const QString& link) {
  const QString tail = MailTail::text();
  return tail.isEmpty() ? link + "\n" : link + "\n\n\n" + tail + "\n";
}

bool mailSelfAsLink(const QString& link, std::function<void(bool)> done, const QString& refusal) {
  if (refusedLink(link, refusal)) return false;
  MailComposer::shared().compose({QString(), mailBody(link), {}}, [done = std::move(done)](MailOutcome outcome) {
    if (done) done(outcome != MailOutcome::Failed);
  });
  return true;
}

}  // namespace quova::PickerItemLinkActions
