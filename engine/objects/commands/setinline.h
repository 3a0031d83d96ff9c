// The small forms of the set command that the dispatcher does itself: the
// shell's directory, error flag, output streams and random seed, the
// topology hint, reflection, reverse complement, database names of
// molecules and the current map.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SETINLINE_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SETINLINE_H

int vkSetDirectory();  // set directory s_dir
int vkSetError();      // set error: the shell error flag becomes 1
int vkSetOutput();     // set output [error|stdout] [off]
int vkSetPipe();       // set pipe: output and errors to standard error
int vkSetRandomize();  // set randomize [i_seed]
int vkSetReflection(); // set reflection [s_light] [r_value]
int vkSetReverse();    // set reverse seq_
int vkSetSwiss();      // set swiss [as_] {S_names|s_name}
int vkSetMap();        // set map m_

#endif
