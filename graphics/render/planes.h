// Display planes: copying the shown words into a plane or clearing it
// (copy plane, clear plane), the set plane command, switching planes on
// and off, and recomputing the shown words from the planes that are on.
#ifndef VKB_GRAPHICS_RENDER_PLANES_H
#define VKB_GRAPHICS_RENDER_PLANES_H

// Copies word 0 into plane n (flags 0x100: clears plane n); a name renames
// it. 1, or 0 after the range error.
int cpPlane(const char* name, int n, int flags);
// The set plane command; 1, or 0 after a message.
int vkSetPlane();
// Changes the on-mask: how 295 off, 296 on, 0 toggle, other codes leave it;
// flags 0x200 rebuilds every list and redraws.
void setPlane(int mask, int how, int flags);
// Word 0 of every object's nodes, graphics object and map from the shown
// planes, then the summaries.
void udsegm();

#endif
