// The environment and the script arguments of Getenv, Putenv, Getarg and
// Putarg; the child of a process, for stopping a job's own child first;
// the persistent settings store, which keeps nothing in this system.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FGETENV_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FGETENV_H

// The pid of a process whose parent is pid, found in /proc; 0 when none.
int findVekChild(int pid);

// Persistent settings: writers do nothing, readers find nothing (0).
void settingsWriteNumVar(const char* name, long long value);
void settingsWriteRealVar(const char* name, double value);
void settingsWriteStringVar(const char* name, const char* value);
void settingsWriteBoolVar(const char* name, int value);
void settingsWriteRarrayVar(const char* name, const void* value);
void settingsWriteIarrayVar(const char* name, const void* value);
void settingsWriteSarrayVar(const char* name, const void* value);
void settingsWriteParrayVar(const char* name, const void* value);
int settingsReadStringVar(const char* name, void* value);
int settingsReadNumVar(const char* name, void* value);
double settingsReadRealVar(const char* name, void* value);
int settingsReadRarrayVar(const char* name, void* value);
int settingsReadIarrayVar(const char* name, void* value);
int settingsReadSarrayVar(const char* name, void* value);
int settingsReadParrayVar(const char* name, void* value);
int settingsReadBoolVar(const char* name, void* value);
int settingsReadAllVariables();
void settingsDeleteVar(const char* name);

#endif
