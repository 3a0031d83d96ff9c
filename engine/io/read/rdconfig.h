// The configuration step of shell creation: the capacities of the shell's
// configurable stores.
#ifndef VKB_ENGINE_IO_READ_RDCONFIG_H
#define VKB_ENGINE_IO_READ_RDCONFIG_H

// Sets the configurable store capacities of the current shell; reads no file
// in this system. Returns 1.
int rdConfig();

#endif
