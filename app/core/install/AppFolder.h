// The app folder: bin/quova, lib/ and share/quova/, told apart from any other folder by its marker
// share/quova/app-id (the application identifier, then the version). Copying one copies those three
// parts only, links as links.
#pragma once

#include <QString>

namespace quova::AppFolder {

inline constexpr char kApplicationId[] = "com.quova.Quova-Mac";
inline constexpr char kInstalledName[] = "Quova";

QString markerPath(const QString& folder);
// True when the folder holds our marker with our identifier on its first line.
bool isMarked(const QString& folder);
// Copies the app folder at `source` into `destination` (made; must not exist). False with the error.
bool copy(const QString& source, const QString& destination, QString* error);
// Removes a folder only when it holds our marker. False with the error (nothing removed when unmarked).
bool removeMarked(const QString& folder, QString* error);

}  // namespace quova::AppFolder
