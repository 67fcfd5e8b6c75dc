// The registry's one instance, made on first use (concurrent first calls make it once).
#include "QvPipeLib/Pipe/QvPipeRegistry.h"

#include "QvLib/QvSingleton.h"

namespace QvPipeLib {

QvPipeRegistry& QvPipeRegistry::Instance() { return QvLib::QvSingleton<QvPipeRegistry>::Instance(); }

}  // namespace QvPipeLib
