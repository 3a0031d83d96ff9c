// The environment and the script arguments of Getenv, Putenv, Getarg and
// Putarg. So far only the child of a process, for stopping a job's own
// child first.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FGETENV_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FGETENV_H

// The pid of a process whose parent is pid, found in /proc; 0 when none.
int findVekChild(int pid);

#endif
