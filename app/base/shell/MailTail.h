// The line every mail Quova composes ends with: the strings table's "kMailTailForOSX7AndEarlierFormat"
// filled with its "kMailTailShortLinkURL". Without a web address there is no tail at all, so no mail
// ends with an empty or bare link.
#pragma once

#include <QString>

namespace quova::MailTail {

// The tail's text ("" when the strings table holds no web address).
QString text();

}  // namespace quova::MailTail
