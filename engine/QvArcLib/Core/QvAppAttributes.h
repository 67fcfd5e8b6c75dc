// QvAppAttributes: a per-type record a host may register with the archive factory. The factory writes
// the type's default extension and whether the format takes a password anywhere when it creates an
// archive of that type; IsCreatableWithoutPrompt is the host's answer that IsExtensionCreatable reads.
#pragma once

#include "QvLib/FidString.h"

namespace QvArcLib {

class QvAppAttributes {
 public:
  virtual ~QvAppAttributes();
  QvLib::FidString defaultExtension;
  bool passwordCapable = false;
  // true: IsExtensionCreatable answers 1, false: 2.
  virtual bool IsCreatableWithoutPrompt() const = 0;
};

}  // namespace QvArcLib
