// The allocator set-up of a one-shot engine run: qvtool loads a whole central directory, copies it
// and exits, so the default heap spends much of a small change in page faults and in sweeps of its
// small-block bins. QvTuneHeapForOneRun is called first thing in main, before the engine allocates.
#pragma once

void QvTuneHeapForOneRun();
