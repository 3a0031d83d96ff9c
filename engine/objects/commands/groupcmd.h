// The group command: its dispatcher and the table form that gathers array
// variables (columns) and other variables (headers) into a shell table.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_GROUPCMD_H
#define VKB_ENGINE_OBJECTS_COMMANDS_GROUPCMD_H

// group sequence ... | group table ... | group t.A [t.B "op[,name]" | all
// "op"]... [name=] [separator=]: the form's result, 0 after its message.
int vkGroup();

// group table [copy] [append|add] [mute] [name] [array [s_name]].. [header
// var ..]: builds, replaces or extends a table. 1, or 0 after the message.
int vkGroupTable();

#endif
