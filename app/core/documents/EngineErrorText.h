// The text a user reads for an engine error. The application's "EngineErrorMessages" table answers
// first (the error's own description); any other code gets the engine's own message: from the archive
// object the error came from, else from an object of each format in turn (their code bands do not
// overlap, so the first that knows the code gives its text). A code no table knows reads
// "error N", never an empty text.
#pragma once

#include <QString>

#include "qvengine/QvArchive.h"

namespace quova {

// The engine's message for the code (from `from` when given, then from each format); "" when none.
QString engineMessageForCode(int code, QvArchive* from = nullptr);
// The error's text: its description, else the engine's message, else "error N".
QString engineErrorText(const QvErrorDescription& error, QvArchive* from = nullptr);
// The error with a description: the same error when it has one (or when no table knows its code),
// else a copy of it carrying the engine's message.
QvErrorRef withEngineText(const QvErrorRef& error, QvArchive* from = nullptr);

}  // namespace quova
