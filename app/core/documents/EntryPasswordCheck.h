// The password check that the add and delete operations run before they replace or remove encrypted
// entries: the document's check tests the named entries (no paths, each spec stripped by its parent
// folder) and asks for a missing or wrong password through the running operation's password prompt.
// Zip and Zipx archives only; other types pass at once.
#pragma once

#include "core/documents/QXZipEntry.h"
#include "qvengine/QvArcOptions.h"
#include "qvengine/QvErrorDescription.h"

namespace quova {

class QXZipArchive;

// The extract options naming the entries (a folder with everything below it).
QvArcExtractOptions passwordCheckOptionsForEntries(const EntryList& entries);
// The entries that are, or hold, encrypted members of the archive's engine (queue thread).
EntryList entriesHoldingEncryptedMembers(QXZipArchive* archive, const EntryList& entries);
// Runs the check on the calling (queue) thread over the entries that hold encrypted members (none:
// nothing to check); the engine's error, or null.
QvErrorRef passwordCheckEntries(QXZipArchive* archive, const EntryList& entries);

}  // namespace quova
