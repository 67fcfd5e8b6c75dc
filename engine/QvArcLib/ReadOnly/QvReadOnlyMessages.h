// The message rows of the read-only formats (gzip, tar, bzip2, compress, xz), added as a band of the
// framework's message table (a band answers before the table).
#pragma once

namespace QvArcLib {

void QvInstallReadOnlyMessages();
// The row's text, or null when the id is not one of these rows.
const char* QvReadOnlyMessageText(int id);

}  // namespace QvArcLib
