// The check a trajectory file (engine/projectfile/trajectory.h) must pass
// before the current object appends frames to it.
#ifndef VKB_ENGINE_MAPS_TRAJCHECK_H
#define VKB_ENGINE_MAPS_TRAJCHECK_H

// Whether the current object may append frames to the trajectory at path:
// the magic, the atom count (count, or minus count with a conditions
// block), the listed energy terms (made the active ones), the free
// variables' map and a whole number of frames after the header. 1, or 0
// after the message.
int checkTrajectory(const char* path, int count);

#endif
