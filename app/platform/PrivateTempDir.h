// The application's temporary directory: one private folder per user in TMPDIR ("quova-UID", mode 0700).
// Before it is used it must be a real folder (not a link) owned by the user with no access for others;
// a folder that fails the check is never used, and the call reports the failure.
#pragma once

#include <QString>

namespace quova {

class PrivateTempDir {
 public:
  // The folder's path, made when missing; empty when TMPDIR's entry is not a safe folder.
  static QString path(QString* error = nullptr);
  // Checks an existing folder: a directory, not a link, owned by the user, mode 0700.
  static bool isSafe(const QString& folder, QString* error = nullptr);
};

}  // namespace quova
