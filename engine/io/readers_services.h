// What the interpreter needs of the structure and data file readers until
// that subsystem is built: the configuration step of start-up.
#ifndef VKB_ENGINE_IO_READERS_SERVICES_H
#define VKB_ENGINE_IO_READERS_SERVICES_H

// Sets the configurable store capacities of the current shell; reads no file
// in this system. Returns 1.
int rdConfig();

#endif
