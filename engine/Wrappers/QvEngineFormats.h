// Registers the archive formats the engine links with the archive factory's registry, once, before
// the object interface first creates or examines an archive.
#pragma once

namespace QvWrappers {

// Idempotent and thread-safe.
void QvRegisterEngineFormats();

}  // namespace QvWrappers
