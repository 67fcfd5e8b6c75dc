// The message rows of the RAR class, put in front of the archive library's table, and the
// registration of the class with the factory.
#pragma once

namespace QvArcLib {

void QvInstallRarMessages();
const char* QvRarMessageText(int id);  // null when the id is not one of these rows
// Registers QvRarFile as the creator of type 8 (the engine's start-up calls it).
void QvRegisterRarFormat();

}  // namespace QvArcLib
