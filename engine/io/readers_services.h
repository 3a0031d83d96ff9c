// What the interpreter needs of the structure and data file readers until
// that subsystem is built: the configuration step of start-up.
#ifndef VKB_ENGINE_IO_READERS_SERVICES_H
#define VKB_ENGINE_IO_READERS_SERVICES_H

// Sets the configurable store capacities of the current shell; reads no file
// in this system. Returns 1.
int rdConfig();

// True for the name of one of the twenty standard amino acids, exact and
// in lower case ("ala"). The structure-conversion tables replace it.
int isStdResName(const char* name);

// The one-letter site kind of a feature key and its class number: least
// form, kind 'F' and class 8 (an unknown key) for every key until the
// sequence-site tables are built.
char trSwissTo1(const char* key, int* classNumber);

#endif
