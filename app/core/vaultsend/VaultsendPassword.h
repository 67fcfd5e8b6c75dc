// The suggested password: characters drawn uniformly from a 73-character alphabet with the system's
// cryptographic random source.
#pragma once

#include <QString>

namespace quova::VaultsendPassword {

// a-z, A-Z, 0-9 and *-+?.$%#@!~
QString alphabet();
// n characters; empty for n of 0 or less.
QString randomString(int n);

}  // namespace quova::VaultsendPassword
