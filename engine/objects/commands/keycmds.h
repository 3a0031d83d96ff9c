// The set key form, the label command (object comments) and the history
// command: small shell services over the key table, the objects' remark
// texts and the command history.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_KEYCMDS_H
#define VKB_ENGINE_OBJECTS_COMMANDS_KEYCMDS_H

// set key "keyname" "command": binds the command text to an unbound key of
// the key table; 1, or 0 after the error.
int vkSetKey();
// label a_objects "text": every selected object gets a copy of the text as
// its remark; 1, or 0 after the error.
int vkLabel();
// history [i_NofLines|all] [number] [unique] [full]: lists the command lines
// entered before this one; 1, or 0 after the error.
int vkHistory();

#endif
