// Surface measures of the show command: show area (skin, accessible dot
// surface, Born radii and hydrogen-bond areas of the dot surface) and show
// volume (skin, dot surface, a map's contour).
#ifndef VKB_ENGINE_IO_WRITE_SHOWSURFACE_H
#define VKB_ENGINE_IO_WRITE_SHOWSURFACE_H

// The area the command's words ask for, printed unless "mute"; with none
// of skin, surface, born, hbond nothing is done. 1, or 0 after a message.
int shArea();
// The volume of a skin or dot surface of one selection (printed unless
// "mute"), or of a map's contour. 1, or 0 after a message.
int shVolume();

#endif
