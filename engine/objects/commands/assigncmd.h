// The assign command: secondary structure and chirality of residues.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_ASSIGNCMD_H
#define VKB_ENGINE_OBJECTS_COMMANDS_ASSIGNCMD_H

// assign sstructure|... 
int vkAssign();

#endif
