// The MMFF94 forms of set type and set charge.
#ifndef VKB_ENGINE_OBJECTS_SETTYPES_H
#define VKB_ENGINE_OBJECTS_SETTYPES_H

// set type mmff [<as>] [full] [charge]: MMFF94 typing of the selected
// objects (the current one without a selection), aromatic bonds and cation
// charges first with full, MMFF94 charges after with charge. Other forms of
// set type answer not supported. 1, or 0 after the message.
int vkSetType();
// set charge mmff [<as>]: MMFF94 charges of the selection's slot. Other
// forms answer not supported.
int vkSetCharge();

#endif
