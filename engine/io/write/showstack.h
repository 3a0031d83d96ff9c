// The stack listing of the show command.
#ifndef VKB_ENGINE_IO_WRITE_SHOWSTACK_H
#define VKB_ENGINE_IO_WRITE_SHOWSTACK_H

// show stack [[from] to]: the shell's conformations (from 1-based, to
// included) in blocks that fit the terminal, their deviations from the
// current object computed first; an empty stack warns [2742]. 1, or 0
// when the current object is not the engine's own kind or the deviations
// cannot be computed (reported).
int shStack();

#endif
