// The translate, transform and rotate commands.
#ifndef VKB_ENGINE_OBJECTS_GEOMCMDS_H
#define VKB_ENGINE_OBJECTS_GEOMCMDS_H

// translate os_|ms_ R_3 [add] ...
int vkTranslate();
// transform as_ R_6|R_12|i_operator ...
int vkTransform();
// rotate os_|ms_ M_3x3 ...
int vkRotate();

#endif
