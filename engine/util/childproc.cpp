// System commands through /bin/sh: vkSystem and the unix command handler.
// Neither runs anything for page input: the gate refuses it with an error.
#include "engine/util/childproc.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/shell/cmwords.h"
#include "engine/shell/lexer.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/pagegate.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"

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
    _exit(0);
  }
  sh->systemChild = pid;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  // A SIGCHLD handler may have collected the child already.
  if (got < 0) status = -1;
  if (debugOn()) wrou("status = %x\n", status);
  sh->systemChild = 0;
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
