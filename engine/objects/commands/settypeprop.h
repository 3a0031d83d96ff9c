// set type property: the weights of atom codes for the atomic-property
// ("gp") grid maps, set for listed codes or every heavy code, or shown.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SETTYPEPROP_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SETTYPEPROP_H

// Reads the rest of the current command after the keyword property. 1, or
// 0 after an error.
int vkSetTypeProperty();

#endif
