// libimagequant runs its loops in OpenMP teams (Debian's build links libgomp). Left alone, every
// thread that quantizes starts a team of one member per core, whose idle members spin between the
// library's many short parallel loops: several times the CPU time for little gain, and slower
// still on a busy machine. The program optimises one file at a time on one worker, so the
// quantiser should run on that worker alone.
//
// The team size is a setting of each calling thread: set in main it does not reach the workers,
// and OMP_NUM_THREADS and OMP_WAIT_POLICY are read once, when libgomp is loaded before main, so
// they cannot be set from inside the program. With a team of one no thread is started and none
// waits, whatever the wait policy.
//
// Every caller of libimagequant calls this first, on the thread that is about to quantize.
#pragma once

void useOneQuantizerThread();
