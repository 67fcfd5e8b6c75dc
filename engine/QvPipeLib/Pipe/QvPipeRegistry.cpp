// The registry's one instance (a function-local static: made once, even on concurrent first calls).
#include "QvPipeLib/Pipe/QvPipeRegistry.h"

namespace QvPipeLib {

QvPipeRegistry& QvPipeRegistry::Instance() {
  static QvPipeRegistry instance;
  return instance;
}

}  // namespace QvPipeLib
