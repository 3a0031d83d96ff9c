// Child processes: vkSystem runs one shell command through /bin/sh and waits
// for it; vkUnix is the handler of the unix command; background jobs run
// through /bin/sh with their standard streams on socket pairs and live in a
// table of 100 slots. One SIGCHLD handler reaps only the children the
// engine watches (jobs and forked shells), each by its pid, and records
// their status; filter children and a host's children are never touched.
// Page input and the plug-in start no process.
#ifndef VKB_ENGINE_UTIL_CHILDPROC_H
#define VKB_ENGINE_UTIL_CHILDPROC_H

#include <ctime>  // for time_t

// Runs command through "/bin/sh -c" and waits. Returns the wait status as
// waitpid reports it, or -1 when no child could be made or waited for, or
// when the gate refused page input (reported).
int vkSystem(const char* command);
// Waits for the child pid as the shell's system child (the host's stop
// ends it), retrying interrupted waits; its wait status, or -1 when it was
// collected elsewhere.
int waitSystemChild(int pid);

// The unix command: runs the command's text argument and stores the status
// in i_out (-1 when refused or not run). 1 whatever the status, 0 when the
// gate refused page input (reported).
int vkUnix();

// One background job.
struct S_CHILDPROC {
  int fdIn, fdOut, fdErr;  // the engine's ends of the child's streams (non-blocking)
  int pid;                 // 0: a free slot
  int exited;
  int exitStatus;          // wait status at its end
  char* buf_stdout;        // collected output, NUL-terminated (malloc)
  char* buf_stderr;
  int lenStdout, lenStderr;
  char* onDone;            // commands to run when the job has completed (caller's)
  char* info;              // message to show then (caller's)
  time_t startTime;
  char name[128];
};

enum { VK_MAX_PROCESSES = 100 };

// A zero-filled free slot of the job table, or null when all 100 are used.
S_CHILDPROC* getNewProcess();
// Starts command through "/bin/sh -c" as the job d: its streams on three
// socket pairs (merge: standard error joins the output), in a process group
// of its own; with childEnv its environment is exactly VEKSTATUS=child and
// VEKHOME=<s_vekhome>. 1 when the child runs, 0 otherwise (page input and
// the plug-in are refused with a message). A failed exec exits 127.
int startProcess(void* ignored, const char* command, S_CHILDPROC* d, unsigned char merge,
                 unsigned char childEnv);
// Installs handler for SIGCHLD (restarting interrupted calls, no notice of
// stopped children). SIGPIPE is not ignored: writes to children use
// MSG_NOSIGNAL. 1, or 0 when it cannot be installed.
int setup_signals(void (*handler)(int));
// The SIGCHLD handler: reaps each watched child that has ended, by its pid.
void catch_exit_child(int sig);
// 1 while the job runs; 0 when it has ended (status to *status when not
// null) or cannot be waited for.
int processIsRunning(S_CHILDPROC* d, int* status);
int numRunningProcesses();
const char* processStatus(S_CHILDPROC* d);  // "running" or "exited"
void termVekProcess(S_CHILDPROC* d);        // SIGKILL
// Writes "quit\n" to the job and sends SIGQUIT to its own child and to it.
void stopVekProcess(S_CHILDPROC* d);
// Waiting for input on fd: 1 ready, 0 time-out, -1 error; 0 for fd < 0.
int fd_isready(int fd, int seconds, int microseconds);
// fd_isready on the job's output (which 1) or error (2), 1 ms.
int processHasData(S_CHILDPROC* d, int which);
// Reads up to 8192 available bytes once, preferring the output; 1, or 0
// for a free slot or after a read error.
int readProcessOutput(S_CHILDPROC* d);
// The job table (slots 0 to the number used - 1), for the tests and the
// background commands.
S_CHILDPROC* processTable(int* used);

// ---- the watch list of the SIGCHLD handler
// Watches pid: the handler will reap it and keep its status. 1, or 0 when
// the list is full.
int watchChild(int pid);
// 1 when the watched pid has been reaped (status to *status); the entry is
// then freed. 0 while it runs or when it is not watched.
int takeReapedChild(int pid, int* status);
// The next reaped watched pid (freeing its entry, status to *status), 0
// when none has ended. Only the pids for which accept answers true.
int nextReapedChild(bool (*accept)(int pid), int* status);
// Reaps the watched children that have ended without waiting for the
// signal (the handler's work, for code that blocks SIGCHLD).
void reapWatchedChildren();

#endif
