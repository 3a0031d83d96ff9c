// Least forms of what the scriptable object needs of later subsystems:
// the background colour setter (shell values as variants are
// engine/shell/tablevariant.h's).
#ifndef VKB_PLUGIN_SCRIPTABLE_SERVICES_H
#define VKB_PLUGIN_SCRIPTABLE_SERVICES_H

// Makes palette index the background of the current shell's graphics.
// 1, or 0 after "[1180] vkSetBackgroundColor(<0) not active".
int vkSetBackgroundColor(int index);

#endif
