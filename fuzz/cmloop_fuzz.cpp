// Fuzz harness of the command loop: the input is a script run in a fresh
// shell, through the preprocessor, the command-line reader, the lexer and
// the command switch. The first byte picks the input's kind: even runs it
// as a web page's script (the start-up mark), odd as the local user's.
//
// The local user's scripts may start programs and write files, so the
// process first confines itself: Landlock lets it write only inside a
// private folder and the fuzzer's output folder (VKB_FUZZ_OUT, else the
// working directory), and children inherit that. Without Landlock only
// marked input is run. Each script gets a budget of wall time, after which
// the loop is told to quit, so a script's endless loop is no finding.
#include <linux/landlock.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>
#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"

namespace {

const long BUDGET_MS = 500;

bool confined = false;

// Landlock rule: every write right beneath path.
bool allowWrites(int ruleset, const char* path, __u64 rights) {
  struct landlock_path_beneath_attr rule = {};
  rule.allowed_access = rights;
  rule.parent_fd = open(path, O_PATH | O_CLOEXEC);
  if (rule.parent_fd < 0) return false;
  bool ok = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
  close(rule.parent_fd);
  return ok;
}

// Confines writes to the private folder, the fuzzer's output and /dev.
bool confine(const char* privateDir) {
  const __u64 writes = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                       LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                       LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                       LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                       LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
  struct landlock_ruleset_attr attr = {};
  attr.handled_access_fs = writes;
  int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
  if (ruleset < 0) return false;
  const char* out = getenv("VKB_FUZZ_OUT");
  char cwd[4096];
  if (!out) out = getcwd(cwd, sizeof cwd);
  bool ok = allowWrites(ruleset, privateDir, writes) && out && allowWrites(ruleset, out, writes) &&
            allowWrites(ruleset, "/dev", LANDLOCK_ACCESS_FS_WRITE_FILE) &&
            prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
            syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  close(ruleset);
  return ok;
}

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  confined = confine(vkbfuzz::privateHome());
  if (!confined) std::fprintf(stderr, "cmloop_fuzz: no Landlock, page scripts only\n");
  // The engine's output is noise here.
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
}

void onAlarm(int) {
  if (sh) sh->quitRequest = 1;
}

void startBudget() {
  signal(SIGALRM, onAlarm);
  struct itimerval t = {};
  t.it_value.tv_sec = BUDGET_MS / 1000;
  t.it_value.tv_usec = (BUDGET_MS % 1000) * 1000;
  t.it_interval.tv_usec = 50 * 1000;  // again, should a command clear it
  setitimer(ITIMER_REAL, &t, nullptr);
}

void stopBudget() {
  struct itimerval t = {};
  setitimer(ITIMER_REAL, &t, nullptr);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("print", "\x00print \"hello\"\ni = 3\nprintf \"%d %s\\n\" i \"x\"\n");
  out.add("flow",
          "\x00i = 0\nwhile i < 3\n i = i + 1\n if i == 2 then\n  continue\n endif\nendwhile\n"
          "for j from 1 to 4 step 2\n print j\nendfor\n");
  out.add("macro",
          "\x01macro m a b\n print $a $b\nendmacro\nm 1 2\nfunction f x\n return x\n"
          "endfunction\ncall string \"print 5\"\n");
  out.add("preproc", "\x00#ifdef X\nprint 1\n#else\nprint 2\n#endif\nalias p print\np \"$i\"\n");
  out.add("strings", "\x01s = \"abc\"\ns[2] = \"x\"\nt = s[1:2]\nl = true && false\nsprintf name=u \"%5.2f\" 3.14159\n");
  out.add("errors", "\x00errorAction = \"none\"\nno_such_command 1 2\nunix \"true\"\nexit\n");
  // Lines longer than the line buffer, with a quote, a comment and a
  // backslash where the first piece ends, and an array of many words.
  std::string items;
  for (int i = 0; i < 3000; i++) items += (i ? "," : "") + std::to_string(i);
  out.add("longlines", "\x00s = \"" + std::string(1017, 'a') + "\"# quoted\" # c\nprint s " +
                           std::string(1200, ' ') + "\\\n  Length(s)\nI_a = {" + items +
                           "}\nprint Nof(I_a)\n#" + std::string(3000, 'c') + "\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  setUp();
  bool page = (data[0] & 1) == 0 || !confined;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text += '\n';
  if (!createShell()) return 0;
  if (vkit() && oecmbf(strdup(text.c_str()), 0)) {
    if (page) sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
    startBudget();
    vkEnterLoop(0);
    stopBudget();
  }
  deleteShell();
  return 0;
}
