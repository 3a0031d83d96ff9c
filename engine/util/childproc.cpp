// Child processes: vkSystem and the unix command handler, the background
// job table with startProcess, and the one SIGCHLD handler, which reaps only
// the watched children by their pids. Nothing runs for page input: the gate
// refuses it with an error; the plug-in starts no background job.
#include "engine/util/childproc.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/functions/text/fgetenv.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

S_VAII* integerSetting(const char* name) {
  int type = WD_UNKNOWN;
  void* record = fnimnaValue(name, &type);
  return type == WD_INTEGER ? static_cast<S_VAII*>(record) : nullptr;
}

bool debugOn() {
  int type = WD_UNKNOWN;
  const S_VALO* r = static_cast<const S_VALO*>(fnimnaValue("l_bug", &type));
  return type == WD_LOGICAL && r && r->value;
}

const char* rawLine() { return sh->rawLine ? sh->rawLine : ""; }

}  // namespace

int waitSystemChild(int pid) {
  sh->systemChild = pid;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  // A SIGCHLD handler may have collected the child already.
  if (got < 0) status = -1;
  sh->systemChild = 0;
  return status;
}

int vkSystem(const char* command) {
  // Input from a web page starts no process, whoever asks for one.
  if (!pageMayRun(PAGE_RUN_UNIX, command)) return -1;
  std::fflush(nullptr);  // the child must not repeat buffered output
  pid_t pid = fork();
  if (pid < 0) {
    wrer("[1813]  couldn't fork/pcreate to execute System command: %s", rawLine());
    return -1;
  }
  if (pid == 0) {
    alarm(0);
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    wrer("[1814]  couldn't execute System command: %s", rawLine());
    std::fflush(nullptr);
    _exit(127);
  }
  const int status = waitSystemChild(pid);
  if (debugOn()) wrou("status = %x\n", status);
  return status;
}

int vkUnix() {
  S_VAII* out = integerSetting("i_out");
  if (out) out->value = -1;
  const char* text = unixArgument ? unixArgument : gecmst("");
  if (!pageMayRun(PAGE_RUN_UNIX, text)) return 0;
  int status = vkSystem(text);
  if (out) out->value = status;
  return 1;
}

// ---- the watch list of the SIGCHLD handler

namespace {

enum { WATCH_SLOTS = 512 };

// pid is written last when an entry is taken and cleared first when it is
// freed, so the handler never sees half an entry.
struct Watched {
  volatile sig_atomic_t pid;
  volatile sig_atomic_t reaped;
  volatile int status;
};
Watched watched[WATCH_SLOTS];

S_CHILDPROC process_table[VK_MAX_PROCESSES];
int numimproc = 0;
bool signalsReady = false;

void reapOne(Watched& w) {
  int pid = w.pid;
  if (pid <= 0 || w.reaped) return;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid, &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == pid) {
    w.status = status;
    w.reaped = 1;
  } else if (got < 0 && errno == ECHILD) {
    // Someone else reaped it: it has ended all the same.
    w.status = -1;
    w.reaped = 1;
  }
}

Watched* findWatched(int pid) {
  for (Watched& w : watched)
    if (w.pid == pid) return &w;
  return nullptr;
}

const char* homeSetting() {
  int type = WD_UNKNOWN;
  const S_VAST* r = static_cast<const S_VAST*>(fnimnaValue("s_vekhome", &type));
  return type == WD_STRING && r && r->vu ? r->vu : "";
}

void closeAll(int* fds, int n) {
  for (int i = 0; i < n; i++)
    if (fds[i] >= 0) close(fds[i]);
}

void nonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Appends n bytes to a NUL-terminated heap text.
bool appendText(char*& text, int& length, const char* bytes, int n, const char* name) {
  char* grown = static_cast<char*>(vkRenew(text, 1, static_cast<long long>(length) + n + 1, name,
                                           "char", "../vkio", __LINE__));
  if (!grown) return false;
  text = grown;
  std::memcpy(text + length, bytes, static_cast<size_t>(n));
  length += n;
  text[length] = 0;
  return true;
}

}  // namespace

int watchChild(int pid) {
  for (Watched& w : watched)
    if (w.pid == 0) {
      w.reaped = 0;
      w.status = 0;
      w.pid = pid;
      return 1;
    }
  return 0;
}

int takeReapedChild(int pid, int* status) {
  Watched* w = findWatched(pid);
  if (!w) return 0;
  reapOne(*w);
  if (!w->reaped) return 0;
  if (status) *status = w->status;
  w->pid = 0;
  return 1;
}

int nextReapedChild(bool (*accept)(int pid), int* status) {
  for (Watched& w : watched) {
    int pid = w.pid;
    if (pid <= 0 || (accept && !accept(pid))) continue;
    reapOne(w);
    if (!w.reaped) continue;
    if (status) *status = w.status;
    w.pid = 0;
    return pid;
  }
  return 0;
}

void reapWatchedChildren() {
  for (Watched& w : watched) reapOne(w);
}

void catch_exit_child(int) {
  int saved = errno;
  for (Watched& w : watched) reapOne(w);
  errno = saved;
}

int setup_signals(void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  return sigaction(SIGCHLD, &sa, nullptr) == 0 ? 1 : 0;
}

// ---- background jobs

S_CHILDPROC* processTable(int* used) {
  if (used) *used = numimproc;
  return process_table;
}

S_CHILDPROC* getNewProcess() {
  S_CHILDPROC* slot = nullptr;
  for (int i = 0; i < numimproc && !slot; i++)
    if (process_table[i].pid == 0) slot = &process_table[i];
  if (!slot && numimproc < VK_MAX_PROCESSES) slot = &process_table[numimproc++];
  if (slot) std::memset(slot, 0, sizeof *slot);
  return slot;
}

int startProcess(void*, const char* command, S_CHILDPROC* d, unsigned char merge,
                 unsigned char childEnv) {
  if (!d || !command) return 0;
  // A forked browser would re-enter its event loop with the X and GL
  // connections of the parent: the plug-in starts no job.
  if (sh->embedded) return wrer(PAGE_PROGRAM_REFUSED, "background job");
  if (!pageMayRun(PAGE_RUN_PROGRAM, command)) return 0;
  if (!signalsReady) {
    if (!setup_signals(catch_exit_child)) {
      wrou("can not setup signals\n");
      return 0;
    }
    signalsReady = true;
  }
  d->exited = 0;
  int in[2] = {-1, -1}, outp[2] = {-1, -1}, err[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, in) != 0) return 0;
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, outp) != 0) {
    closeAll(in, 2);
    return 0;
  }
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, err) != 0) {
    closeAll(in, 2);
    closeAll(outp, 2);
    return 0;
  }
  char home[1100];
  std::snprintf(home, sizeof home, "VEKHOME=%s", homeSetting());
  std::fflush(nullptr);  // the child must not repeat buffered output
  pid_t pid = fork();
  if (pid < 0) {
    int all[6] = {in[0], in[1], outp[0], outp[1], err[0], err[1]};
    closeAll(all, 6);
    return 0;
  }
  if (pid == 0) {
    setpgid(0, 0);
    dup2(in[1], 0);
    dup2(outp[1], 1);
    dup2(merge ? outp[1] : err[1], 2);
    int all[6] = {in[0], in[1], outp[0], outp[1], err[0], err[1]};
    closeAll(all, 6);
    // The parent may block SIGCHLD around its waits; the job starts clean.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
                    const_cast<char*>(command), nullptr};
    if (childEnv) {
      char status[] = "VEKSTATUS=child";
      char* envp[] = {status, home, nullptr};
      execve("/bin/sh", argv, envp);
    } else {
      execv("/bin/sh", argv);
    }
    _exit(127);
  }
  watchChild(pid);
  d->pid = pid;
  d->startTime = time(nullptr);
  d->fdIn = in[0];
  d->fdOut = outp[0];
  d->fdErr = err[0];
  close(in[1]);
  close(outp[1]);
  close(err[1]);
  nonBlocking(d->fdIn);
  nonBlocking(d->fdOut);
  nonBlocking(d->fdErr);
  return 1;
}

int processIsRunning(S_CHILDPROC* d, int* status) {
  if (!d || d->pid <= 0) return 0;
  if (d->exited) {
    if (status) *status = d->exitStatus;
    return 0;
  }
  int st = 0;
  if (findWatched(d->pid)) {
    if (!takeReapedChild(d->pid, &st)) return 1;
  } else {
    pid_t got = waitpid(d->pid, &st, WNOHANG);
    if (got == 0) return 1;
    if (got < 0) return 0;
  }
  d->exited = 1;
  d->exitStatus = st;
  if (status) *status = st;
  return 0;
}

int numRunningProcesses() {
  int n = 0;
  for (int i = 0; i < numimproc; i++)
    if (process_table[i].pid && processIsRunning(&process_table[i], nullptr)) n++;
  return n;
}

const char* processStatus(S_CHILDPROC* d) {
  return processIsRunning(d, nullptr) ? "running" : "exited";
}

void termVekProcess(S_CHILDPROC* d) {
  if (d && d->pid > 0) kill(d->pid, SIGKILL);
}

void stopVekProcess(S_CHILDPROC* d) {
  if (!d || d->pid <= 0) return;
  int grandchild = findVekChild(d->pid);
  if (d->fdIn >= 0) send(d->fdIn, "quit\n", 5, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (grandchild > 0) kill(grandchild, SIGQUIT);
  kill(d->pid, SIGQUIT);
}

int fd_isready(int fd, int seconds, int microseconds) {
  if (fd < 0) return 0;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(fd, &set);
  struct timeval tv;
  tv.tv_sec = seconds;
  tv.tv_usec = microseconds;
  int r = select(fd + 1, &set, nullptr, nullptr, &tv);
  return r > 0 ? 1 : (r == 0 ? 0 : -1);
}

int processHasData(S_CHILDPROC* d, int which) {
  if (!d) return 0;
  return fd_isready(which == 2 ? d->fdErr : d->fdOut, 0, 1000);
}

int readProcessOutput(S_CHILDPROC* d) {
  if (!d || d->pid == 0) return 0;
  bool out = processHasData(d, 1) > 0;
  if (!out && processHasData(d, 2) <= 0) return 1;
  char buffer[8192];
  ssize_t n = read(out ? d->fdOut : d->fdErr, buffer, sizeof buffer);
  // Output at its end stays ready for ever: the errors are read instead, or
  // what the child writes to them after closing its output would be lost.
  if (n == 0 && out && processHasData(d, 2) > 0) {
    out = false;
    n = read(d->fdErr, buffer, sizeof buffer);
  }
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return 1;
    wrou("error reading process output\n");
    return 0;
  }
  if (n == 0) return 1;
  if (out)
    appendText(d->buf_stdout, d->lenStdout, buffer, static_cast<int>(n), "d->buf_stdout");
  else
    appendText(d->buf_stderr, d->lenStderr, buffer, static_cast<int>(n), "d->buf_stderr");
  return 1;
}
