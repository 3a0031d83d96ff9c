// What the command interpreter needs of the cheminformatics commands until
// that subsystem is built: the link command's group form.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_CHEMCMDS_SERVICES_H
#define VKB_ENGINE_OBJECTS_COMMANDS_CHEMCMDS_SERVICES_H

// link group: substituent arrays stored in a scaffold chemical. Least
// form, replaced when the owner lands: the scaffold argument is checked
// (a chemical parray with at least one item, else the syntax text and 0);
// then "not supported", as chemicals are not built. 1 or 0.
int vkLinkChemicalGroup();

#endif
