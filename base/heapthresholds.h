// The heap thresholds of the programs that own their process, the console
// vkb and the host vkb-host: set once at their start. The plug-in never sets
// them, so a browser that loads it keeps its own heap as it chose.
#ifndef VKB_BASE_HEAPTHRESHOLDS_H
#define VKB_BASE_HEAPTHRESHOLDS_H

#include <malloc.h>  // for mallopt

// Blocks up to this size come from the heap, not from mappings of their own.
const int kProgramMmapThreshold = 32 << 20;
// Up to this much free space at the heap's top stays with the process.
const int kProgramTrimThreshold = 64 << 20;

// The software rasteriser frees and takes again a few megabytes of the heap
// in every replay of the ball and stick lists. With glibc's starting
// thresholds the free top of the heap goes back to the kernel each time,
// and the next frame faults every page of it in again (a fault costs
// microseconds; tens of thousands of them a capture). The thresholds are
// set to the values glibc's own sliding ones reach at their maximum.
inline void setProgramHeapThresholds() {
  mallopt(M_MMAP_THRESHOLD, kProgramMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kProgramTrimThreshold);
}

#endif
