// The set command's dispatcher and its view and object forms.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SETCMD_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SETCMD_H

// The set command (the dispatcher on its first word).
int vkSet();
// set view R_view [R_view2] [s_axis] [i_milliseconds].
int vkSetViewForm();
// set object [os_] [stack]: makes an object the current one.
int vkSetObject();

#endif
