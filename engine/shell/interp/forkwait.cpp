// fork and wait: child shells of the running engine process. Plain children
// write where they like; "output" children write their shell output to
// "vektmp<pid>.OUT", which the parent prints and removes; "pipe" children
// write to a socket pair whose bytes the parent turns into a project,
// objects, table rows or a string variable. The SIGCHLD handler (engine/util/
// childproc.cpp) only reaps the watched pids; everything else (counts,
// messages, I_out) happens here, in the waiting code.
#include "engine/shell/interp/forkwait.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/objects/model/vekmolob.h"  // object_from_bin
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/projectfile/projread.h"  // rdBinaryAll
#include "engine/util/lineedit.h"        // vkflush
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/pause.h"  // checkOutputName
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/childproc.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/rowpipe.h"
#include "tables/shell/vektable.h"

namespace {

enum { MAX_FORK = 99, IOUT_ROOM = 32, READ_SIZE = 8192 };
const unsigned kTableStream = 0x04F248EAu;
const unsigned kProjectHeader = 0x03C11BEAu;

std::map<int, S_FORK_CHILD> childList;  // piped children not yet collected
std::vector<int> forkPids;              // every started child not yet reaped
std::vector<int> finishedIds;           // reaped output/plain children not yet printed
bool vxFirst = true;

template <class T>
T* forkSetting(const char* name, int type) {
  int t = WD_UNKNOWN;
  void* r = fnimnaValue(name, &t);
  return t == type ? static_cast<T*>(r) : nullptr;
}

void setOut(int i, bool l) {
  if (S_VAII* v = forkSetting<S_VAII>("i_out", WD_INTEGER)) v->value = i;
  if (S_VALO* v = forkSetting<S_VALO>("l_out", WD_LOGICAL)) v->value = l ? 1 : 0;
}

// The name given with output=: a quoted text, a new name, or the name of
// an existing variable (which checkOutputName then judges). Copied: the
// check may delete the variable that holds it.
bool outputOption(std::string& name) {
  if (const char* text = geopst(cm_output)) {
    name = text;
    return true;
  }
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) {
    if (w->type != WD_OPTION || w->code != cm_output || !w->next) continue;
    S_CMWD* v = w->next;
    const char* text = nullptr;
    if (v->type == WD_UNKNOWN)
      text = static_cast<const char*>(v->value);
    else if (v->type >= WD_INTEGER && v->type <= WD_PARRAY && v->type % 2 == 1 && v->value)
      text = static_cast<const S_VAANY*>(v->value)->name;
    if (!text) return false;
    name = text;
    geopar(cm_output, v->type);
    return true;
  }
  return false;
}

bool isForkChild(int pid) {
  return std::find(forkPids.begin(), forkPids.end(), pid) != forkPids.end();
}

void outName(char* buffer, size_t n, int pid) { std::snprintf(buffer, n, "vektmp%d.OUT", pid); }

// Takes the reaped children from the watch list: lowers the count, marks
// piped ones finished and keeps the others' ids for printing.
void collectReaped() {
  int status = 0;
  while (int pid = nextReapedChild(isForkChild, &status)) {
    forkPids.erase(std::find(forkPids.begin(), forkPids.end(), pid));
    auto it = childList.find(pid);
    if (it != childList.end())
      it->second.finished = 1;
    else
      finishedIds.push_back(pid);
    sh->childCount--;
    if (settingOn("l_info")) wrou("\n Info> child %d finished\n", pid);
  }
}

// Waits for a SIGCHLD (or a short while, in case one came before the wait
// began) and collects what it reaped.
void waitForChild() {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGCHLD);
  sigprocmask(SIG_BLOCK, &block, &old);
  collectReaped();
  if (sh->childCount > 0) {
    struct timespec ts = {0, 50 * 1000 * 1000};
    sigset_t wait = old;
    sigdelset(&wait, SIGCHLD);
    // pselect with the signal unmasked: a SIGCHLD that arrives between the
    // check and the wait still ends it.
    pselect(0, nullptr, nullptr, nullptr, &ts, &wait);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  collectReaped();
}

// I_out with room for 32 ids, its count 0. false after the allocation message.
bool resetIout() {
  S_VAIIAY* a = forkSetting<S_VAIIAY>("I_out", WD_IARRAY);
  if (!a) return false;
  int* grown = static_cast<int*>(
      vkRenew(a->pt, sizeof(int), IOUT_ROOM, "sh->vaiiay[ 0].pt", "int", __FILE__, __LINE__));
  if (!grown) return false;
  a->pt = grown;
  a->size = 0;
  return true;
}

// Moves the collected ids into I_out (at most 32; the rest stay for the
// next collection) and prints and removes each one's output file.
void printOutputFiles() {
  S_VAIIAY* a = forkSetting<S_VAIIAY>("I_out", WD_IARRAY);
  std::vector<int> now;
  size_t take = std::min<size_t>(finishedIds.size(), IOUT_ROOM);
  now.assign(finishedIds.begin(), finishedIds.begin() + static_cast<long>(take));
  finishedIds.erase(finishedIds.begin(), finishedIds.begin() + static_cast<long>(take));
  for (int pid : now) {
    if (a && a->pt && a->size < IOUT_ROOM) a->pt[a->size++] = pid;
    char name[64];
    outName(name, sizeof name, pid);
    int fd = open(name, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) continue;
    FILE* f = fdopen(fd, "r");
    if (!f) {
      close(fd);
      continue;
    }
    char line[READ_SIZE + 1];
    while (std::fgets(line, sizeof line, f)) wrou("%s", line);
    std::fclose(f);
    unlink(name);
  }
}

void installHandler() {
  if (!vxFirst) return;
  setup_signals(catch_exit_child);
  vxFirst = false;
}

// The child's side after fork: its channels, its output and its counters.
int becomeChild(int index, bool pipe, bool output, int* inPair, int* outPair) {
  forkPids.clear();
  finishedIds.clear();
  childList.clear();
  if (pipe) {
    dup2(inPair[1], 0);
    dup2(outPair[1], 1);
    close(inPair[0]);
    close(inPair[1]);
    close(outPair[0]);
    close(outPair[1]);
  }
  int pid = static_cast<int>(getpid());
  int result = 1;
  if (output) {
    char name[64];
    outName(name, sizeof name, pid);
    // A name that exists (or a link planted there) is not written through.
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!f) {
      if (fd >= 0) close(fd);
      result = wrer("[1077] can't redirect output to the tmp-file");
    } else {
      sh->fpou = f;
    }
  }
  if (pipe) {
    if (S_VALO* b = forkSetting<S_VALO>("l_bufferedOutput", WD_LOGICAL)) b->value = 0;
    sh->fpou = stderr;
    sh->fper = stderr;
  }
  setOut(pid, false);
  sh->processIndex = index;
  sh->childCount = 0;
  return result;
}

// Starts n children; 1 in the parent and in each child (0 after an error).
int startChildren(int n, bool pipe, bool output) {
  installHandler();
  vkflush();
  std::fflush(nullptr);  // children must not repeat buffered output
  int started = 0;
  for (int i = 1; i <= n; i++) {
    int inPair[2] = {-1, -1}, outPair[2] = {-1, -1};
    if (pipe) {
      if (socketpair(AF_UNIX, SOCK_STREAM, 0, inPair) != 0) return 0;
      if (socketpair(AF_UNIX, SOCK_STREAM, 0, outPair) != 0) {
        close(inPair[0]);
        close(inPair[1]);
        return 0;
      }
    }
    pid_t pid = fork();
    if (pid < 0) {
      if (pipe) {
        close(inPair[0]);
        close(inPair[1]);
        close(outPair[0]);
        close(outPair[1]);
      }
      sh->childCount += started;
      return wrer("[1076] can't fork any more");
    }
    if (pid == 0) return becomeChild(i, pipe, output, inPair, outPair);
    watchChild(pid);
    forkPids.push_back(pid);
    started++;
    if (pipe) {
      S_FORK_CHILD c;
      c.toChildFd = inPair[0];
      c.fromChildFd = outPair[0];
      c.pid = pid;
      fcntl(c.toChildFd, F_SETFL, fcntl(c.toChildFd, F_GETFL) | O_NONBLOCK);
      fcntl(c.fromChildFd, F_SETFL, fcntl(c.fromChildFd, F_GETFL) | O_NONBLOCK);
      close(inPair[1]);
      close(outPair[1]);
      childList[pid] = c;
    }
  }
  sh->childCount += n;
  setOut(n, true);
  sh->processIndex = 0;
  if (settingOn("l_info"))
    wrou(" Info> Spawned %d extra process%s. Parent Iproc=0, children Iproc=%d:%d\n", n,
         n == 1 ? "" : "es", 1, n);
  return 1;
}

// fork add with pipe: processes the finished piped children.
int collectFinishedPiped(const char* name) {
  for (;;) {
    auto it = std::find_if(childList.begin(), childList.end(),
                           [](const std::pair<const int, S_FORK_CHILD>& e) { return e.second.finished; });
    if (it == childList.end()) return 1;
    it->second.outputName = name ? KivString(name) : KivString();
    int ok = it->second.processOutput();
    childList.erase(it);
    if (!ok) return 0;
  }
}

// The input buffer pointed at bytes, and put back afterwards. Without a
// start (withStart false) only the read position points at them, so that a
// reader closing the buffer frees nothing of the child's output.
struct BufferView {
  char* base;
  char* pos;
  long long length;
  BufferView(const char* bytes, int n, bool withStart = true)
      : base(sh->gbfibf), pos(sh->gbfipo), length(sh->gbfiln) {
    sh->gbfipo = const_cast<char*>(bytes);
    sh->gbfibf = withStart ? sh->gbfipo : nullptr;
    sh->gbfiln = n;
  }
  ~BufferView() {
    sh->gbfibf = base;
    sh->gbfipo = pos;
    sh->gbfiln = length;
  }
};

unsigned bigEndian4(const unsigned char* p, int n) {
  unsigned v = 0;
  for (int i = 0; i < 4; i++) v = (v << 8) | (i < n ? p[i] : 0u);
  return v;
}

bool objectMagic(unsigned v) { return (v >= 77877 && v <= 77880) || v == 77899; }

int readObjects(const char* bytes, int n, int pid) {
  int count = 0;
  int at = 0;
  while (n - at >= 4) {
    unsigned magic = bigEndian4(reinterpret_cast<const unsigned char*>(bytes + at), 4);
    if (!objectMagic(magic))
      return wrer("[2395] this file is not an VEK (or stripped) object. What is that? (%d bytes "
                  "left, magic=0x%x)", n - at, magic);
    int consumed = 0, mask = 0;
    bool read = false;
    S_OB_* ob = object_from_bin(n - at, bytes + at, &consumed, &mask, 0, &read);
    if (!read || consumed <= 0) return 0;
    if (ob) count++;
    at += consumed;
    // Objects that came without a name are not kept.
    for (S_OB_* o = sh->firstObject; o;) {
      S_OB_* next = o->next;
      if (!o->name[0]) dtObject(o, 0);
      o = next;
    }
  }
  if (settingOn("l_info")) wrou(" Info> %d objects read from process %d\n", count, pid);
  return 1;
}

// The child's table stream: appended to the table name; without a name a
// terminal gets the row summary and anything else the bytes unchanged.
int readTableStream(const char* bytes, int n, const char* name, int pid) {
  if (!name && !isatty(fileno(stdout))) {
    std::fwrite(bytes, 1, static_cast<size_t>(n), stdout);
    return 1;
  }
  BufferView view(bytes, n, false);
  if (name) {
    int rows = 0;
    S_VATB* t = rdTableMolBinPipe(name, &rows, 1);
    if (!t) return 0;
    if (settingOn("l_info"))
      wrou(" Info> %d (%d) rows appended to the table '%s' from process %d\n", rows, t->nRow, name, pid);
    return 1;
  }
  VekTable table(rdTableMolBinPipe(nullptr, nullptr, 0));
  if (table.isNull()) return 0;
  table.showBinaryInfo(0);
  table.kill();
  return 1;
}

int appendToString(const char* name, const char* bytes, int n) {
  int index = 0;
  int type = fnimna(name, &index);
  if (type == WD_UNKNOWN && !mkshva(name, WD_STRING, &index))
    return wrer("cannot create a variale '%s' for output\n", name);
  type = fnimna(name, &index);
  S_VAST* s = forkSetting<S_VAST>(name, WD_STRING);
  if (type != WD_STRING || !s) return wrer("cannot create a variale '%s' for output\n", name);
  size_t old = s->vu ? std::strlen(s->vu) : 0;
  char* grown = static_cast<char*>(std::malloc(old + static_cast<size_t>(n) + 1));
  if (!grown)
    return wrer("*** NO MORE MEMORY, COMMAND FAILED *** while NEW(%s) in %s:%d", "pst->vu", __FILE__,
                __LINE__);
  if (old) std::memcpy(grown, s->vu, old);
  std::memcpy(grown + old, bytes, static_cast<size_t>(n));
  grown[old + static_cast<size_t>(n)] = 0;
  if (s->vu && s->vu != sh->emptyText) std::free(s->vu);
  s->vu = grown;
  return 1;
}

}  // namespace

void childExit(int status) {
  if (!sh || sh->processIndex == 0) return;
  if (sh->fpou) std::fflush(sh->fpou);
  std::fflush(nullptr);
  _exit(status);
}

int S_FORK_CHILD::readInto(int fd, KivString& s, int extraReads) {
  if (fd < 0) return s.length();
  char buffer[READ_SIZE];
  for (int reads = 0; extraReads == -1 || reads <= extraReads; reads++) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 1) break;
    s.insert(s.length(), static_cast<int>(n), buffer);
  }
  return s.length();
}

void S_FORK_CHILD::gatherChildrenOutput(int limit) {
  for (;;) {
    collectReaped();
    if (sh->childCount <= 0) return;
    bool any = false;
    for (auto& e : childList) {
      S_FORK_CHILD& c = e.second;
      if (fd_isready(c.fromChildFd, 0, 1000) > 0 || fd_isready(c.secondFd, 0, 1000) > 0) {
        readInto(c.fromChildFd, c.output, 1);
        readInto(c.secondFd, c.secondOutput, 1);
        any = true;
      }
    }
    collectReaped();
    if (limit != -1 && sh->childCount < limit) return;
    if (!any && childList.empty()) waitForChild();
  }
}

int S_FORK_CHILD::processOutput() {
  readInto(fromChildFd, output, -1);
  readInto(secondFd, secondOutput, -1);
  for (int* fd : {&toChildFd, &fromChildFd, &secondFd})
    if (*fd >= 0) {
      close(*fd);
      *fd = -1;
    }
  int result = 1;
  int n = output.length();
  const char* bytes = output.data();
  const unsigned char* u = reinterpret_cast<const unsigned char*>(bytes);
  if (n > 0) {
    unsigned little = n >= 4 ? (u[0] | u[1] << 8 | u[2] << 16 | static_cast<unsigned>(u[3]) << 24) : 0;
    unsigned big = bigEndian4(u, n);
    if (n >= 4 && little == kTableStream) {
      result = readTableStream(bytes, n, outputName.isNull() ? nullptr : outputName.c_str(), pid);
    } else if (n >= 4 && big == kProjectHeader) {
      BufferView view(bytes, n);
      if (!rdBinaryAll(nullptr, RA_NAME_GIVEN, nullptr, nullptr)) result = 0;
    } else if (n >= 4 && objectMagic(big)) {
      result = readObjects(bytes, n, pid);
    } else if (std::memchr(bytes, 0, static_cast<size_t>(n))) {
      std::fprintf(stdout, "binary output %d bytes\n", n);
    } else if (!outputName.isNull()) {
      result = appendToString(outputName.c_str(), bytes, n);
    } else {
      std::fwrite(bytes, 1, static_cast<size_t>(n), stdout);
    }
    std::fflush(stdout);
  }
  if (!secondOutput.isEmpty()) {
    FILE* err = sh->fper ? sh->fper : stderr;
    std::fwrite(secondOutput.data(), 1, static_cast<size_t>(secondOutput.length()), err);
    std::fflush(err);
  }
  return result;
}

int vkFork() {
  setOut(0, false);
  if (sh->keyboardInput && sh->recordHistory)
    return wrer("[1074] fork should not be used interactively or from the GUI");
  // A forked browser would re-enter its event loop with the X and GL
  // connections of the parent: the plug-in and page input never fork.
  if (sh->embedded) return wrer(PAGE_PROGRAM_REFUSED, "fork");
  if (!pageMayRun(PAGE_RUN_PROGRAM, "fork")) return 0;
  int n = gecmii(1);
  setOut(0, false);
  if (sh->processIndex != 0) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [99] child processes are not allowed to fork (this Iproc=%d)\n",
             sh->processIndex);
    gecmop(cm_pipe);
    gecmop(cm_output);
    gecmop(cm_add);
    std::string given;
    outputOption(given);
    return 1;
  }
  bool pipe = gecmop(cm_pipe);
  bool output = !pipe && gecmop(cm_output);
  if (gecmop(cm_add)) {
    installHandler();
    if (pipe) {
      std::string given;
      const char* name = outputOption(given) ? given.c_str() : nullptr;
      if (!checkOutputName(name)) return 0;
      S_FORK_CHILD::gatherChildrenOutput(n);
      if (!collectFinishedPiped(name)) return 0;
    } else {
      if (!resetIout()) return 0;
      collectReaped();
      // Like the piped form, wait for a free place: a loop of fork add
      // then runs every one of its jobs, never more than n at a time.
      while (n > 0 && sh->childCount >= n) waitForChild();
      printOutputFiles();
    }
    if (sh->childCount >= n) return 1;
    return startChildren(1, pipe, output);
  }
  if (n > MAX_FORK) return wrer("[1075] I'm afraid %d is too much ..", n);
  if (n < 1) n = 1;
  return startChildren(n, pipe, output);
}

int vkWait() {
  if (sh->processIndex != 0) {
    std::string given;
    gecmop(cm_pipe);
    outputOption(given);
    gecmop(cm_output);
    childExit(1);
    return 1;
  }
  if (gecmop(cm_pipe)) {
    std::string given;
    const char* name = outputOption(given) ? given.c_str() : nullptr;
    if (!checkOutputName(name)) return 0;
    S_FORK_CHILD::gatherChildrenOutput(-1);
    int result = 1;
    for (auto& e : childList) {
      e.second.outputName = name ? KivString(name) : KivString();
      if (!e.second.processOutput()) result = 0;
    }
    childList.clear();
    return result;
  }
  if (gecmop(cm_output) || gecmop(cm_add)) {
    if (!resetIout()) return 0;
    while (sh->childCount > 0) waitForChild();
    printOutputFiles();
    while (!finishedIds.empty()) printOutputFiles();
    return 1;
  }
  while (sh->childCount > 0) waitForChild();
  finishedIds.clear();
  return 1;
}
