// The stand-ins' one behaviour of their own: the beep is the desktop's.
#include "window/WindowCollaborators.h"

#include <QApplication>

namespace quova {

void WindowCollaborators::beep() { QApplication::beep(); }

}  // namespace quova
