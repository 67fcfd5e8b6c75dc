// A mail message as MIME text (RFC 5322 with multipart/mixed): a UTF-8 text part and one base64 part
// per attachment, marked "X-Unsent: 1" so that a mail program opens it as a draft to send. Attachments
// are read and encoded in slices, never whole.
#pragma once

#include <QIODevice>
#include <QString>

namespace quova {

struct MailMessage;

namespace MailDraft {

// Writes the draft to `out`; false (and why in `error`) when an attachment cannot be read or the
// device refuses the text.
bool write(const MailMessage& message, QIODevice& out, QString* error = nullptr);

// A header value: as it stands when it is printable ASCII, else an RFC 2047 encoded word; line breaks
// become blanks, so no value can add a header.
QByteArray headerText(const QString& value);
// The Content-Disposition parameters naming the file: filename="..." for a plain ASCII name, else the
// RFC 2231 form filename*=UTF-8''...
QByteArray fileNameParameter(const QString& name);

}  // namespace MailDraft
}  // namespace quova
