#pragma once

namespace talmaro {

// Called first thing in main (and by the benchmarks, so they measure what
// the programs do). The live model is built of megabytes of small items;
// by default the C library hands the freed top of the heap back to the
// system, and the next build faults those pages in again, which on a
// loaded or virtual machine costs more than the build itself and grows
// faster than the model. The heap keeps what it has freed instead (up to
// the thresholds in the .cpp), and blocks below the mapping threshold come
// from the heap rather than from mappings of their own.
void KeepFreedHeap();

// Called first thing in main, beside KeepFreedHeap. Qt's threads end
// detached: one that was waited for may still be leaving (its thread data
// is released last, by the thread itself) when the leak checker of a
// sanitizer build looks at the heap as the process ends, and that data
// then looks leaked. In such a build the process's end first waits until
// its threads stop coming and going (a few tens of milliseconds, a second
// at most); in any other build this does nothing.
void LetThreadsLeaveAtExit();

}  // namespace talmaro
