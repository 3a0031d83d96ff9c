// make map without the word potential: a submap of a crystal cell filled
// with the model density of the current object's atoms, or an empty map of
// that geometry without an object.
#ifndef VKB_ENGINE_MAPS_MAKEMAP_H
#define VKB_ENGINE_MAPS_MAKEMAP_H

// The make map usage text (the resampling form reports it too).
extern const char* const kMakeMapUsage;

// The command handler: 1, or 0 after the usage text or another message.
int vkMkMap();

#endif
