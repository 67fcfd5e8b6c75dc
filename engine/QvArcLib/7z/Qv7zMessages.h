// The message rows of the 7z class, put in front of the archive library's table (the rows of the
// other formats stay reachable behind them), and the registration of the class with the factory.
#pragma once

namespace QvArcLib {

void QvInstall7zMessages();
const char* Qv7zMessageText(int id);  // null when the id is not one of these rows
// Registers Qv7zFile as the creator of type 1 (the engine's start-up calls it).
void QvRegister7zFormat();

}  // namespace QvArcLib
