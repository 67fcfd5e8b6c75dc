// The table of task codes and their prompts.
#include "core/transfers/TransferAlertTexts.h"

#include <QLocale>

#include "platform/ValueTransformers.h"

namespace quova {

// Turns a task code into the words of a prompt, with no state of its own. transferAlertText starts
// from an empty prompt with only the title set, and a code's case fills in the rest if that
// direction asks about it. readableByteCount serves the size limit message, using a registered
// transformer where there is one and Qt's formatting otherwise.
QString readableByteCount(int64_t bytes) {
  if (auto transformer = ValueTransformers::valueTransformerForName("QXBytesToReadableString")) {
    const QVariant v = transformer(QVariant::fromValue<qlonglong>(bytes));
    // A transformer result that is not a string is dropped, and the fallback below is used.
    if (v.typeId() == QMetaType::QString) return v.toString();
  }
  // Decimal units in the C locale, whatever the user's locale: 150000000 gives "150.0 MB".
  return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// Prompt::None means that nothing is asked. A case that breaks before setting the prompt leaves it
// so, as does any code not listed, for example 2007; the title is set even then.
TransferAlertText transferAlertText(TransferDirection direction, int32_t code, const QString& service,
                                    const QString& name, const QString& detail, bool toProgressWindow) {
  using P = TransferAlertText::Prompt;
  const bool up = direction == TransferDirection::Upload;
  TransferAlertText t;
  t.title = up ? "Upload" : "Download";
  auto retry = [&](QString caption, QString message) {
    t.prompt = P::Retry;
    t.caption = std::move(caption);
    t.message = std::move(message);
  };
  switch (code) {
    case 2000:
      retry("Unknown error", detail);
      break;
    case 2001:
      if (up) break;
      // Name and service go into one arg() call, here and below, so a file name that itself holds
      // "%1" is not filled in a second time.
      if (toProgressWindow)
        retry(QString("File not found on %1").arg(service), QString("The file \"%1\" was not found in your %2.").arg(name, service));
      else
        retry("File Transfer Error",
              QString("\"Quova encountered a problem obtaining %1 from %2\". Would you like to retry the operation?").arg(name, service));
      break;
    case 2002:
      // Duplicates are asked about for uploads only; code 2002 in a download gives no prompt.
      if (!up) break;
      t.prompt = P::Replace;
      t.caption = "Duplicate file found";
      t.message = QString("An item named \"%1\" already exists in this location. Do you want to replace it with the one you're uploading?").arg(name);
      break;
    case 2003:
      if (!up) break;
      t.prompt = P::Overwrite;
      t.caption = "Duplicate folder found";
      t.message = QString("A folder named \"%1\" already exists in this location. Do you want to replace duplicate items in the folder with the ones you are uploading?").arg(name);
      break;
    case 2004:
      if (up)
        retry(QString("Not enough space in %1").arg(service),
              QString("There is not enough space to save the file \"%1\". Click \"Retry\" after you have made space in your %2.").arg(name, service));
      break;
    case 2005:
      // The service is %1 and the name %2 in both texts, the reverse of the order in the space
      // message.
      retry(QString("%1 timeout").arg(service),
            QString(up ? "%1 failed to respond while uploading \"%2\"." : "%1 failed to respond while downloading \"%2\".").arg(service, name));
      break;
    case 2006:
      retry("Network disconnected", "Please check your network connection and try again.");
      break;
    case 2008:
      retry(QString("Frequent request blocked by %1").arg(service),
            QString("%1 blocked your access because too many requests were submitted within a short period of time. Please wait a few minutes and try again.").arg(service));
      break;
    // The detail is the limit in bytes as text. Text that is empty or no number parses as 0, so
    // the message then names a zero size.
    case 2009:
      if (up)
        retry(QString("The file is unable to be uploaded to %1").arg(service),
              QString("The file \"%1\" is larger than the maximum file size allowed to be uploaded to %2. The maximum file size is %3.")
                  .arg(name, service, readableByteCount(detail.toLongLong())));
      break;
    case 2010:
      if (up) retry("Invalid account", detail);
      break;
    case 2011:
      if (up) retry("Invalid file", detail);
      break;
    default:
      break;
  }
  return t;
}

}  // namespace quova
