// Least forms of what a snapshot needs from families not built yet: the site
// walk of a molecule's feature list (sequences). Each is replaced when its
// owner lands.
#ifndef VKB_GRAPHICS_SNAPSHOT_SERVICES_H
#define VKB_GRAPHICS_SNAPSHOT_SERVICES_H

struct S_SWFT;

// The next site of a list after site: the first record that is no
// continuation of it (same name, continuation bit 0x20 on its forerunner).
S_SWFT* siteNext(S_SWFT* site);

#endif
