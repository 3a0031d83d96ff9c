// The append command: sequences added to a sequence group, and the shell's
// conformation stack combined with another stack atom by atom; the table
// form is the tables' (vkAppendTable).
#ifndef VKB_ENGINE_SHELL_INTERP_APPENDCMD_H
#define VKB_ENGINE_SHELL_INTERP_APPENDCMD_H

struct S_AK;
struct S_OB_;

// The handler of append: group, stack or table form by its arguments.
int vkAppend();
// Replaces the shell's current stack by every combination of its
// conformations with the first n of other (n 0 or above other's count:
// all; below 0: one), the current atoms first; with the keyword map each
// conformation of other is joined to the conformation of the current stack
// whose number it carries. Only the mute bit of flags is read. 1, or 0
// after a message with the current stack unchanged.
int appendStack(const S_AK* other, int n, unsigned long long flags);
// Fills stack with one conformation of the internal-coordinate object's
// atom values. 1, or 0 after a message.
int mkOneConfStack(S_AK* stack, S_OB_* object, int unused);

#endif
