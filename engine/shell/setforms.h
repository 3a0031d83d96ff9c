// The set command's dispatcher and its window, view and object forms.
#ifndef VKB_ENGINE_SHELL_SETFORMS_H
#define VKB_ENGINE_SHELL_SETFORMS_H

// set window full [on|off] | [x y] width height | fix width height | fix off.
int vkSetWindow();
// set view R_view [R_view2] [s_axis] [i_milliseconds].
int vkSetViewForm();
// set object [os_] [stack]: makes an object the current one.
int vkSetObject();

#endif
