// The commands that read trajectory files: read trajectory (the object's
// free variables made those of the file and its first frame loaded, or
// chosen frames copied into another trajectory) and load frame.
#ifndef VKB_ENGINE_MAPS_RDTRAJ_H
#define VKB_ENGINE_MAPS_RDTRAJ_H

// load frame's flag: assign secondary structure after loading.
enum : unsigned long long { FRAME_SSTRUCTURE = 1ULL << 34 };

// read trajectory on file (".trj" when it has no extension): with the
// keyword write still in the command, the output name after it (default
// the current object's name), append and the integer array of frame
// numbers are taken from the command too. 1, or 0 after the message.
int rdTrajectory(const char* file);
// The read trajectory row: the input name is the string before write (or
// the only string without write), default the current object's name.
int vkReadTrajectory();
// load frame: frame k (0 or less: the first, past the end: the last) of
// file, default the current trajectory, else the current object's name.
// 1, or 0 after the message.
int loadFrame(int k, unsigned long long flags, const char* file);

#endif
