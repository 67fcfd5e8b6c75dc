// The program's archive document: the archive document whose window is the archive window, with the
// application's menus in its menu bar and the program's window services behind it.
#pragma once

#include "core/documents/QXZipArchive.h"

namespace quova {

class ApplicationArchive final : public QXZipArchive {
  Q_OBJECT

 public:
  using QXZipArchive::QXZipArchive;

 protected:
  QWidget* makeWindow() override;
};

}  // namespace quova
