// The text of an INI settings file for a map of stored keys to values, written in the form QSettings'
// IniFormat reads back: a key's part before its first "/" names its section, and each value comes back
// as QSettings would give it had it written the file itself. Pure QtCore work, with no file or clock,
// so the caller may make the text on one thread and write it on another.
#pragma once

#include <QByteArray>
#include <QVariantMap>

namespace quova {

QByteArray iniFileText(const QVariantMap& values);

}  // namespace quova
