// read conf: one conformation of a stack file loaded into the current
// object, without touching the shell's stack.
#ifndef VKB_ENGINE_MAPS_RDCONF_H
#define VKB_ENGINE_MAPS_RDCONF_H

// Loads conformation index (0-based; -1 the file's lowest-energy one) of
// the stack file (default extension ".cnf") into the current object: its
// values, energy terms and, for masked kinds, selection slot 0. Kinds
// 66666 to 66669 only ("[2411]"); "[2412]" for an index out of range,
// "[2413]" for another atom count. " Info> stack conformation #%d loaded
// from %s" when l_info is on. 1, or 0 after the messages and "[3610]".
int rdConf(const char* file, int index);

#endif
