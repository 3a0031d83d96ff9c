// The set type and set charge forms: atom codes (directly, by MMFF94 type
// or by automatic MMFF94 typing), object and molecule types, variable
// parameter types, and partial, formal, MMFF94 and RESP charges.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SETTYPES_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SETTYPES_H

// set type [rename] [color] [mmff] ...: reads the rest of the command.
// 1, or 0 after the message.
int vkSetType();
// set charge [formal] [add] [<as>] <r_|R_>|mmff|<M_4col>, or set charge
// formal auto [<chem_array>|<as>] [pH]: reads the rest of the command. 1,
// or 0 after the message.
int vkSetCharge();

// The parameter-table forms named by text ("vw radii", "vwel radii", "vw
// vekff", "vwh vekff", "vwm vekff", "apolar", "atomic", "membrane"): 1 with
// the form's result in *result, 0 when text names none of them.
int setTypeTable(const char* text, int* result);

#endif
