// The archive library's message table: one row per message id with its UTF-8 text (display names of
// the archive types, generic error texts, the shared extraction helpers' prompts, the Zip texts,
// the command-level results). QvInstallArcMessages puts the table behind QvArcLib::QvGetArcLibString
// (and so behind QvLib::QvMsg rendering of library 3); the archive base class and the factory install
// it on first use, and the engine installs it at start-up.
#pragma once

#include <cstddef>

namespace QvArcLib {

// Installs the table as the lookup of QvGetArcLibString. Idempotent and thread-safe.
void QvInstallArcMessages();

// The row's UTF-8 text, or null when the table has no row for the id.
const char* QvArcMessageText(int id);

// Number of rows in the table.
size_t QvArcMessageCount();

}  // namespace QvArcLib
