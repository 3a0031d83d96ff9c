// Reading the whole output of an outside command through a pipe: the command
// runs through /bin/sh as an entry of the shell's open-pipe table, its output
// goes first into the free part of the scratch area (most outputs are small
// and need one exact copy), then into a heap buffer doubled when full.
#include "engine/objects/commands/pipes.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"  // fpclose
#include "engine/util/vkalloc.h"

namespace pipes {

// Starts command through /bin/sh with its output on a pipe and enters the
// stream in the open-pipe table; null after the message.
FILE* openPipe(const char* command) {
  int fds[2];
  if (pipe(fds) != 0) {
    wrer("[940] cannot open pipe \"%s\"", command);
    return nullptr;
  }
  std::fflush(nullptr);  // the child must not repeat our buffered output
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    wrer("[940] cannot open pipe \"%s\"", command);
    return nullptr;
  }
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  FILE* fp = fdopen(fds[0], "r");
  if (!fp) {
    close(fds[0]);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    wrer("[940] cannot open pipe \"%s\"", command);
    return nullptr;
  }
  sh->fppi[sh->nrfppi] = fp;
  sh->fppid[sh->nrfppi++] = pid;
  return fp;
}

// Reads up to room bytes into to, retrying interrupted reads; the bytes
// read. *failed is set after a read error.
size_t readSome(FILE* fp, char* to, size_t room, bool* failed) {
  size_t got = 0;
  while (got < room) {
    size_t r = std::fread(to + got, 1, room - got, fp);
    got += r;
    if (r > 0) continue;
    if (std::ferror(fp) && errno == EINTR) {
      std::clearerr(fp);
      continue;
    }
    if (std::ferror(fp)) *failed = true;
    break;
  }
  return got;
}

// The free part of the scratch area's main block.
char* scratchRoom(size_t* room) {
  *room = 0;
  if (!sh->scratch || !sh->scratchTop || sh->BufferSpace <= 0) return nullptr;
  char* end = sh->scratch + sh->BufferSpace;
  if (sh->scratchTop < sh->scratch || sh->scratchTop >= end) return nullptr;
  *room = static_cast<size_t>(end - sh->scratchTop);
  return sh->scratchTop;
}

// The rest of the output after the n bytes already in bytes (capacity
// bytes allocated), doubling the buffer whenever it is full. The text with
// its terminating zero, or null after a message (bytes freed).
char* readRest(FILE* fp, char* bytes, size_t n, size_t capacity, size_t* total, bool* failed) {
  const bool debug = settingOn("l_bug");
  for (;;) {
    if (n == capacity) {
      if (capacity > (static_cast<size_t>(1) << 60) || !NREALLOC(bytes, char, static_cast<long long>(2 * capacity))) {
        std::free(bytes);
        return nullptr;
      }
      capacity *= 2;
      if (debug) wrou(" %lld", static_cast<long long>(capacity));
    }
    size_t got = readSome(fp, bytes + n, capacity - n, failed);
    n += got;
    if (*failed || n < capacity) break;
  }
  *total = n;
  if (*failed) return bytes;
  if (n == capacity && !NREALLOC(bytes, char, static_cast<long long>(capacity + 1))) {
    std::free(bytes);
    return nullptr;
  }
  bytes[n] = 0;
  return bytes;
}

// The whole output of the open pipe as a heap text; *total its bytes. Null
// after an allocation failure (reported) or with *failed after a read error.
char* readAll(FILE* fp, size_t* total, bool* failed) {
  size_t room = 0;
  char* part = scratchRoom(&room);
  size_t n = part ? readSome(fp, part, room, failed) : 0;
  if (!*failed && part && n < room) {
    char* text = static_cast<char*>(vkNNew(1, static_cast<long long>(n) + 1, "char", __FILE__, __LINE__));
    if (!text) return nullptr;
    std::memcpy(text, part, n);
    text[n] = 0;
    *total = n;
    return text;
  }
  *total = n;
  if (*failed) return nullptr;
  // The scratch part is full (or missing): the text goes on in a heap buffer
  // of twice its size.
  size_t capacity = n > 0 ? 2 * n : 4096;
  char* bytes = static_cast<char*>(vkNNew(1, static_cast<long long>(capacity), "char", __FILE__, __LINE__));
  if (!bytes) return nullptr;
  if (n) std::memcpy(bytes, part, n);
  char* text = readRest(fp, bytes, n, capacity, total, failed);
  if (*failed) {
    std::free(text);
    return nullptr;
  }
  return text;
}

}  // namespace pipes

int rdPipe(const char* command, char** buffer, long long* length, int /*flags*/) {
  using namespace pipes;
  if (!command || !buffer || !sh) return 0;
  while (*command == ' ' || *command == '\t') command++;
  // A page's script starts no process at all.
  if (!pageMayRun(PAGE_RUN_PIPE, command)) return 0;
  // The table is checked before the child starts: a refused pipe runs
  // nothing.
  if (sh->nrfppi >= S_VKSHELL_::VK_FILTER_PIPES)
    return wrer("[941] too many pipes open (%d)", sh->nrfppi + 1);
  FILE* fp = openPipe(command);
  if (!fp) return 0;
  size_t total = 0;
  bool failed = false;
  char* text = readAll(fp, &total, &failed);
  fpclose(fp);
  if (failed) {
    if (total) return wrer("[942] after %lld data bytes read from pipe \"%s\"", static_cast<long long>(total), command);
    return wrer("[943] no output from pipe \"%s\"", command);
  }
  if (!text) return 0;
  if (settingOn("l_bug")) wrou("\n Info> %lld bytes read from the pipe \"%s\"\n", static_cast<long long>(total), command);
  std::free(*buffer);
  *buffer = text;
  if (length) *length = static_cast<long long>(total) + 1;
  return 1;
}
