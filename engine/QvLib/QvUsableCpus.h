// QvUsableCpus: the number of cores this process may run on (its affinity set, as taskset or a
// container's CPU set leaves it), not all the machine has. Read once per process; every thread count
// and permit bound of the engine is sized from it.
#pragma once

namespace QvLib {

unsigned QvUsableCpus();

}  // namespace QvLib
