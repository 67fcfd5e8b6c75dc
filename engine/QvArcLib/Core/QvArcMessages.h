// The archive library's message table: one row per message id with its UTF-8 text (display names of
// the archive types, generic error texts, the shared extraction helpers' prompts, the Zip texts,
// the command-level results). QvInstallArcMessages puts the table behind QvArcLib::QvGetArcLibString
// (and so behind QvLib::QvMsg rendering of library 3); the archive base class and the factory install
// it on first use, and the engine installs it at start-up. A format with rows of its own adds them as a
// band (QvAddArcMessageBand); bands answer before the table, the latest added first.
#pragma once

#include <cstddef>

namespace QvArcLib {

// Installs the table as the lookup of QvGetArcLibString. Idempotent and thread-safe.
void QvInstallArcMessages();

struct QvArcMessageRow {
  int id;
  const char* text;
};

// Adds a band of rows sorted by id (static storage). Thread-safe; callers add each band once.
void QvAddArcMessageBand(const QvArcMessageRow* rows, size_t count);

// The text of `id` in sorted rows, or null.
const char* QvFindArcMessageRow(const QvArcMessageRow* rows, size_t count, int id);

// The row's UTF-8 text (from the bands, then the table), or null when nobody has a row for the id.
const char* QvArcMessageText(int id);

// Number of rows in the table.
size_t QvArcMessageCount();

}  // namespace QvArcLib
