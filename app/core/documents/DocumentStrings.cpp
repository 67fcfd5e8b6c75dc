// English texts; the key is the text wherever the program uses its text as the key.
#include "core/documents/DocumentStrings.h"

#include <QHash>

#include "core/documents/MainHop.h"
#include "platform/Prompter.h"
#include "qvengine/QvEngineAlerts.h"
#include "qvengine/QvErrorDescription.h"

namespace quova {

namespace {
// Holds two fixed key-to-text tables and serves them to both the application and the engine. The
// application asks through localizedString, which falls back to the key, and fills placeholders
// with formatString. The engine asks through the lookup that installEngineHooks registers, where a
// miss stays a miss. The same call registers the reporter that turns an engine failure into an
// alert, so it has to run before engine work whose errors should reach the user in this way.
const QHash<QString, QString>& localizable() {
  // The table is built once, on the first call, and the language guarantees that this happens once
  // even when threads race. It is const afterwards, so the returned reference stays good and
  // readers need no lock.
  static const QHash<QString, QString> table{
      {"kInternalErrorAlertMessageText", "An error occurred"},
      {"CopyToClip", "Copy to Clipboard"},
      {"kInternalErrorAlertInformativeTextFormat", "The operation could not be completed: %@"},
      {"kRenameFileRepetitiveNameAlertMessageText", "A file with this name already exists"},
      {"kRenameFileRepetitiveNameAlertInformativeTextFormat",
       "The name \"%@\" is already taken in this folder. Please choose a different name."},
      {"kAddingFilesDuplicateItemAlertMessageText", "Replace the existing item?"},
      {"kAddingFilesDuplicateItemAlertInformativeTextFormat", "An item named \"%@\" already exists in this folder."},
      {"kRenameFolderRepetitiveNameAlertMessageText", "A folder with this name already exists"},
      {"kRenameFolderRepetitiveNameAlertInformativeTextFormat",
       "The name \"%@\" is already taken in this folder. Please choose a different name."},
      {"kRenameFileInvalidNameAlertMessageText", "The file name is not valid"},
      {"kRenameFileInvalidNameAlertInformativeTextFormat", "\"%@\" cannot be used as a file name in this archive."},
      {"kRenameFolderInvalidNameAlertMessageText", "The folder name is not valid"},
      {"kRenameFolderInvalidNameAlertInformativeTextFormat", "\"%@\" cannot be used as a folder name in this archive."},
      {"kMoveItemsErrorAlertMessageText", "The items could not be moved"},
      {"kMoveItemsErrorAlertInformativeText",
       "The destination folder already holds an item of the same name. Please choose another folder."},
      {"627", "An item of this name is already in the destination: %1%"},
      {"kSaveFileNoPermissionErrorFormat",
       "\"%@\" could not be saved because you don't have permission to write to the folder \"%@\"."},
  };
  return table;
}

// Keys are matched character for character, and the prefixes differ (QVAERR_, QVERR_, QV_), so a
// key has to be entered exactly as the lookup will ask for it.
const QHash<QString, QString>& engineErrorMessages() {
  static const QHash<QString, QString> table{
      {"QVAERR_USER_ABORT", "The operation was cancelled."},
      {"QVAERR_BAD_OPTION", "An option is not valid for this archive."},
      {"QVAERR_UNABLE_TO_OPEN_FOR_OUTPUT", "A file could not be opened for writing."},
      {"QVAERR_LHA_ERROR_BAD_ARCHIVE", "The archive is damaged or is not an LHA archive."},
      {"QVAERR_LHA_ERROR_LIB_CANT_UPDATE_ARCHIVE", "This LHA archive cannot be changed."},
      {"QVAERR_LHA_ERROR_LIB_NOTHING_DONE", "No files were found for this operation."},
      {"QVAERR_LHA_ERROR_HEADER_INVALID_LHARC_HEADER", "The archive holds a damaged header."},
      {"QVAERR_LHA_CANT_MAKE_DIRECTORY", "A folder could not be created."},
      {"QVAERR_RAR_MISSING_PASSWORD", "A password is needed to open this archive."},
      {"QVERR_RAR_CRC_ERROR", "A file in the archive is damaged (CRC error)."},
      {"QVERR_RAR_ECREATE", "A file could not be created."},
      {"QVAERR_BAD_PASSWORD", "The password is not correct."},
      {"QVAERR_7Z_EXTRACT_FAILURE", "The files could not be extracted."},
      {"QV_OPEN_FILE_FAILED", "The file could not be found after it was extracted."},
  };
  return table;
}

QvEngineAlertAnswer reportEngineFailure(const std::string& title, const std::string& text) {
  // Starting with the first button makes Continue the result unless the alert sets another.
  int answer = kAlertFirstButton;
  const auto ask = [&] {
    AlertRequest alert;
    alert.message = QString::fromStdString(title);
    alert.informativeText = QString::fromStdString(text);
    alert.buttons = {"Continue", "Quit"};
    alert.style = AlertRequest::Style::Critical;
    answer = Prompter::shared().runAlert(alert);
  };
  // The lambda holds references to title, text and answer, which live in this call, so it must
  // have finished before the function goes on to read answer.
  hopAndWait(ask);
  // The second button counts as kAlertFirstButton + 1, which ties this test to the order of the
  // buttons list above. Any other result continues.
  return answer == kAlertFirstButton + 1 ? QvEngineAlertAnswer::kQuit : QvEngineAlertAnswer::kContinue;
}
}  // namespace

std::optional<QString> tableString(const QString& table, const QString& key) {
  // Only the exact name "EngineErrorMessages" picks the engine's table; any other name reads the
  // application's texts.
  const auto& t = table == "EngineErrorMessages" ? engineErrorMessages() : localizable();
  const auto it = t.find(key);
  if (it == t.end()) return std::nullopt;
  return *it;
}

// Works in a single pass and never rescans inserted text, so an argument that itself contains "%@"
// comes out literally. Surplus arguments are ignored and placeholders without an argument stay:
// "%@ in %@" with the single argument "a" gives "a in %@". The "%1%" in the text of key 627 is
// copied unchanged.
QString formatString(const QString& format, const QStringList& args) {
  QString out;
  int next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    // The length test comes before the look at the next character, so a "%" at the very end is
    // copied as ordinary text.
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == '@' || format[i + 1] == 'd') &&
        next < args.size()) {
      out += args[next++];
      // Steps over the placeholder's letter; the loop's own increment then passes the "%".
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

QString localizedString(const QString& key) { return tableString("Localizable", key).value_or(key); }

void installEngineHooks() {
  QvErrorDescription::setLookup([](const std::string& table, const std::string& key) -> std::optional<std::string> {
    // A missing key is passed on as nullopt and not as the key itself, so the engine can tell that
    // there is no text.
    const auto text = tableString(QString::fromStdString(table), QString::fromStdString(key));
    return text ? std::optional<std::string>(text->toStdString()) : std::nullopt;
  });
  QvSetEngineAlertReporter(&reportEngineFailure);
}

}  // namespace quova
