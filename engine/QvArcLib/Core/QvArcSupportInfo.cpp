// Anchors the capability base class's virtual table.
#include "QvArcLib/Core/QvArcSupportInfo.h"

namespace QvArcLib {

QvArcSupportInfo::~QvArcSupportInfo() = default;

}  // namespace QvArcLib
