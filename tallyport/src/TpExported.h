// TP_EXPORTED marks a function of the library's core that the shared library exports besides the C
// interface: the settings, file and log functions, which keep their C++ signatures (wide strings).
// The core is built with hidden visibility, so only what carries the mark leaves the library.
#pragma once

#define TP_EXPORTED __attribute__((visibility("default")))
