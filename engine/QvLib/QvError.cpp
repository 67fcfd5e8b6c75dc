// Turns an error record back into the exception of its level.
#include "QvLib/QvError.h"

namespace QvLib {

void QvErrorInfo::ThrowException() const {
  switch (level) {
    case kQvLevelWarning: throw QvWarning(id);
    case kQvLevelCorrectable: throw QvCorrectableError(id);
    case kQvLevelSevere: throw QvSevereError(id);
    case kQvLevelFatal: throw QvFatalError(id);
    default: throw QvNoError(0);
  }
}

}  // namespace QvLib
