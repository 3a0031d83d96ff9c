// Conformation stacks from the alternative locations of a read structure:
// one conformation per alternative, the duplicate atoms removed.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_ALTSTACK_H
#define VKB_ENGINE_OBJECTS_COMMANDS_ALTSTACK_H

struct S_OB_;

// Quiet: no information line and no warning.
enum { ALTSTACK_QUIET = 0x40000 };

// Turns the object's alternative locations into its stored stack. 1 (also
// when there are no alternatives), or 0 after a reported error.
int mk_obj_stack_from_alter(S_OB_* object, int flags);

#endif
