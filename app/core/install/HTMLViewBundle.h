// The HTML dialogs' folders in the app folder (share/quova/HTMLView/NAME): a resource's path, the
// folder's Info.plist as a dictionary, its base URL, and the web view size the plist gives.
#pragma once

#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace quova::HTMLViewBundle {

QString folder(const QString& htmlPath);
// Empty when the resource does not exist.
QString pathForResource(const QString& name, const QString& htmlPath);
// Empty when there is no Info.plist (or it is unreadable).
QVariantMap infoPropertyList(const QString& htmlPath);
QUrl baseURL(const QString& htmlPath);
// "QXHTMLWindowWebViewSize" ("{W, H}") of the folder's Info.plist.
std::optional<QSize> webViewSize(const QString& htmlPath);
// "{W, H}" as a size; nothing for other text.
std::optional<QSize> sizeFromString(const QString& text);

}  // namespace quova::HTMLViewBundle
