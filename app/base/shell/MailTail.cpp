// The address counts only as a whole http or https address with a host.
#include "base/shell/MailTail.h"

#include <QUrl>

#include "platform/StringsTable.h"

namespace quova::MailTail {

QString text() {
  const QString address = StringsTable::localized("kMailTailShortLinkURL");
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) return {};
  return StringsTable::localized("kMailTailForOSX7AndEarlierFormat").replace("%@", address);
}

}  // namespace quova::MailTail
