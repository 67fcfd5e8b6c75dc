// The message rows of the read-only formats (gzip, tar, bzip2, compress, xz). They sit in front of the
// framework's table: QvInstallReadOnlyMessages installs a lookup that answers these rows and passes
// every other id to the lookup that was installed before it.
#pragma once

namespace QvArcLib {

void QvInstallReadOnlyMessages();
// The row's text, or null when the id is not one of these rows.
const char* QvReadOnlyMessageText(int id);

}  // namespace QvArcLib
