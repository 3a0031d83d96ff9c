// Child shells: fork copies the running engine process so that each child
// goes on with the same script under its own process index; wait collects
// the children, printing their output files or turning what piped children
// wrote into tables, projects, objects or a string variable.
#ifndef VKB_ENGINE_SHELL_INTERP_FORKWAIT_H
#define VKB_ENGINE_SHELL_INTERP_FORKWAIT_H

#include "base/values/kivstring.h"

// The parent's record of one piped child.
struct S_FORK_CHILD {
  int toChildFd = -1;    // the child's standard input (non-blocking), -1 closed
  int fromChildFd = -1;  // the child's standard output (non-blocking)
  int secondFd = -1;     // a second channel, never opened
  int pid = 0;
  int finished = 0;      // the child has been reaped
  KivString outputName;  // output= at collection time, null when none
  KivString output;      // bytes read from fromChildFd
  KivString secondOutput;

  // Reads the piped children's output until fewer than limit children run
  // (-1: until none runs).
  static void gatherChildrenOutput(int limit);
  // Appends reads of up to 8192 bytes from fd to s until a read gives less
  // than a byte; at most extraReads + 1 reads unless extraReads is -1. The
  // length of s.
  static int readInto(int fd, KivString& s, int extraReads);
  // Finishes one child: reads the rest, closes its channels and turns the
  // output into its result. 1, or 0 after an error.
  int processOutput();
};

// The fork command (fork [n] [pipe|output] [add]). 1 or 0.
int vkFork();
// The wait command (wait [pipe [output=name]] | output | add). 1 or 0.
int vkWait();
// In a forked child: flushes the streams and ends the process with status
// (its script must not go on in the parent's place). Nothing in the parent.
void childExit(int status);

#endif
