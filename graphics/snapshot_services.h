// Least forms of what a snapshot needs from parts not built yet: the site
// walk of a molecule's feature list (sequences) and the display bits of a
// map (map display). Each is replaced when its owner lands.
#ifndef VKB_GRAPHICS_SNAPSHOT_SERVICES_H
#define VKB_GRAPHICS_SNAPSHOT_SERVICES_H

struct S_SWFT;
struct S_VAMP;

// The next site of a list after site: the first record that is no
// continuation of it (same name, continuation bit 0x20 on its forerunner).
S_SWFT* siteNext(S_SWFT* site);
// The map's display bits (0x800 shown); no map is shown yet: 0.
unsigned int mapDisplayBits(const S_VAMP* map);

#endif
