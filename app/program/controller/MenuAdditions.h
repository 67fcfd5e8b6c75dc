// The shared submenus: Open With for a file extension (the default application first, a separator,
// then the others; "<None>" when empty) and Share via Clipboard. An item's data is the application's
// entry path; its "quovaAction" property names the action the asking view answers.
#pragma once

#include <QMenu>

namespace quova::MenuAdditions {

enum class OpenWithTarget { ArchivePane, FilesPane };

QMenu* submenuForOpenWithFileExtension(const QString& extension, OpenWithTarget target, QWidget* parent = nullptr);
QMenu* submenuForShareViaClipboard(QWidget* parent = nullptr);

}  // namespace quova::MenuAdditions
