// How a file-name field draws its name: the archive extensions it shows in dark grey (with their dot),
// matched exactly and case-sensitively, so "archive.ZIP" is one colour and "archive.zip" two.
#pragma once

#include <QString>

namespace quova {

// Where the grey part of the name starts (its last dot), or -1 when the name keeps one colour.
int grayExtensionStart(const QString& name);

}  // namespace quova
