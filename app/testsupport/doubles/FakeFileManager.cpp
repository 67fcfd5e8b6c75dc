// The fake file manager's one call.
#include "testsupport/doubles/FakeFileManager.h"

namespace quova {

void FakeFileManager::ShowItems(const QStringList& uris, const QString&) { shown += uris; }

}  // namespace quova
