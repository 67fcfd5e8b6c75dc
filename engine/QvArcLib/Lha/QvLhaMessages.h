// The LHA archive class's rows of the archive library's message table, and its registration with the
// factory's format table.
#pragma once

namespace QvArcLib {

void QvInstallLhaMessages();
const char* QvLhaMessageText(int id);  // null when the id is not one of these rows
void QvRegisterLhaFormat();

}  // namespace QvArcLib
