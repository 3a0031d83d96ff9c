// The property form of the set command: restriction and attribute bits of
// shell variables, sequences, tables and their columns, and the property
// flags of objects, molecules and residues.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SETPROPERTY_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SETPROPERTY_H

// set property <words> [show|read|edit|write|delete ...] [off] [only]:
// reads the rest of the command. 1, or the result of the form it hands
// over to (type, chemical view, display, fix).
int vkSetProperty();

#endif
