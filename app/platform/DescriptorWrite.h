// Writing a whole buffer to a file descriptor with plain system calls (no Qt file code): short writes
// go on where they stopped and an interrupted one is made again.
#pragma once

#include <QByteArray>

namespace quova {

// True when every byte was written; else false with errno saying why (EIO for a write that took none).
bool writeAllToDescriptor(int fd, const QByteArray& data);

}  // namespace quova
