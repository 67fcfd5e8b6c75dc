// The message rows of the 7z class, added as a band of the archive library's message table, and the
// registration of the class with the factory.
#pragma once

namespace QvArcLib {

void QvInstall7zMessages();
const char* Qv7zMessageText(int id);  // null when the id is not one of these rows
// Registers Qv7zFile as the creator of type 1 (the engine's start-up calls it).
void QvRegister7zFormat();

}  // namespace QvArcLib
