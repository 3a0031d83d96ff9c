// Playing a conformation stack as a film inside the display command
// (display stack ...): the frames loaded one after the other, optional
// intermediate frames mixed between two conformations, cycles, and the
// object, the stack and the rocking flag put back on every way out. Also
// the coordinate buffers and the display update that the background
// player of animate.cpp shares.
#ifndef VKB_GRAPHICS_DISPLAY_ANIMATE_STACK_H
#define VKB_GRAPHICS_DISPLAY_ANIMATE_STACK_H

struct S_OB_;

// Bits of the play flags (one word for the mixing and the update).
const unsigned long long DSSTACK_UPDATE = 0x200;           // update after mixing
const unsigned long long DSSTACK_NO_MIX = 0x40000000ULL;   // intermediate frames only redraw
const unsigned long long DSSTACK_CENTER = 1ULL << 32;      // centre at each update
const unsigned long long DSSTACK_SSTRUCTURE = 1ULL << 41;  // secondary structure at each update
const unsigned long long DSSTACK_CARTESIAN = 1ULL << 63;   // mix Cartesian coordinates

// display stack ...: 1, or 0 after an error.
int vkDsStack();

// Brings the display up to date after the atoms moved (nothing without
// graphics): the skin, with DSSTACK_SSTRUCTURE the secondary structure and
// the ribbon colours, with DSSTACK_CENTER the view centred, every list
// rebuilt and the window redrawn, l_warn and l_info off meanwhile. 1.
int dsStackUpdateDisplay(unsigned long long flags);

// The buffers hold three doubles per atom in atom-chain order, for the
// first n atoms of the object. storeOldXyz copies the atoms into buffer,
// restoreOldXyz the buffer into the atoms; 0 without object or buffer.
int storeOldXyz(S_OB_* object, double* buffer, int n);
int restoreOldXyz(S_OB_* object, const double* buffer, int n);
// Each atom to t x current + (1 - t) x old, its coordinates kept in save
// first (save may be null when the caller puts the atoms back itself).
void interpolateCartesianSimple(S_OB_* object, const double* old, double* save, int n, double t);

// One intermediate frame of conformation frame (1-based) at step of the
// current object: mixes at fraction t (Cartesian, not DSSTACK_NO_MIX, t
// below 0.99999), updates the display with DSSTACK_UPDATE, lets window
// events in, and puts the atoms back.
void interpolateConf(int cycle, int frame, int step, const double* old, double* save, int n,
                     unsigned long long flags, double t);

// Tests see every display update of display stack: the conformation shown
// (1-based) and the intermediate step (0 for a plain update). Null stops.
void setStackFrameObserver(void (*observer)(int frame, int step));

#endif
