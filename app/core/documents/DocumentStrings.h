// The strings tables of the archive documents: the application's texts by key ("Localizable") and the
// engine's error texts by error key ("EngineErrorMessages"). An unknown key answers itself. The
// engine hooks install the error-text lookup and the Continue/Quit reporter of the engine's failures.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace quova {

QString localizedString(const QString& key);
// Fills each "%@" or "%d" of format, in order, with the next argument.
QString formatString(const QString& format, const QStringList& args);
// The table's text for key, or nullopt when the table has none.
std::optional<QString> tableString(const QString& table, const QString& key);
// Installs the engine's error-text lookup (our "EngineErrorMessages" table) and the failure reporter,
// which asks through the prompter with the buttons "Continue" and "Quit".
void installEngineHooks();

}  // namespace quova
