// The outside spliced aligner sim4: FASTA files for it, its run by an
// argument vector without a shell (file names never pass through a
// command line), the output read through a pipe under the interrupt flag
// and a time limit, and score_sim4 made from the segment lines.
#include "engine/sequence/align/sim4run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn, settingText
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"  // efopen

namespace sim4run {

const int kLine = 60;  // residues per FASTA line

std::string tempDirectory() {
  const char* dir = settingText("s_tempDir");
  if (dir && *dir) return dir;
  const char* env = getenv("TMPDIR");
  return env && *env ? env : "/tmp";
}

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The child's side: /dev/null as input and error output, the pipe as
// output, nothing else open; never returns.
[[noreturn]] void execChild(const char* const* argv, int out) {
  alarm(0);  // a pending timer of the engine would outlive the exec
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 2);
  }
  dup2(out, 1);
  if (close_range(3, ~0U, 0) != 0) {
    long last = sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < (last > 0 && last < 65536 ? last : 65536); fd++) close(static_cast<int>(fd));
  }
  execvp(argv[0], const_cast<char* const*>(argv));
  _exit(127);
}

void killAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Blanks skipped; the rest of the line.
const char* skipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

}  // namespace sim4run

std::vector<std::string> sim4Lines(const std::string& text) {
  std::vector<std::string> all;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    all.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return all;
}

int writeFastaTo(const S_VASE* sequence, FILE* f) {
  if (!sequence || !f) return 0;
  std::fprintf(f, ">%s\n", sequence->name);
  const int n = sequence->se && sequence->length > 0 ? sequence->length : 0;
  int at = 0;
  // The last line holds the rest: a full one for a multiple of the width,
  // an empty one for an empty sequence.
  while (n - at > sim4run::kLine) {
    std::fprintf(f, "%.*s\n", sim4run::kLine, sequence->se + at);
    at += sim4run::kLine;
  }
  std::fprintf(f, "%.*s\n", n - at, n ? sequence->se + at : "");
  return !std::ferror(f);
}

int wrsefasta(const S_VASE* sequence, const char* path) {
  if (!sequence || !path) return 0;
  FILE* f = efopen(path, "w");
  if (!f) return 0;
  int ok = writeFastaTo(sequence, f);
  if (std::fclose(f) != 0) ok = 0;
  return ok;
}

bool Sim4File::write(const S_VASE* sequence) {
  remove();
  std::string pattern = sim4run::tempDirectory() + "/veksim4XXXXXX.seq";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  int fd = mkstemps(name.data(), 4);
  if (fd < 0) return false;
  path = name.data();
  FILE* f = fdopen(fd, "w");
  if (!f) {
    close(fd);
    remove();
    return false;
  }
  bool ok = writeFastaTo(sequence, f) != 0;
  if (std::fclose(f) != 0) ok = false;
  if (!ok) remove();
  return ok;
}

void Sim4File::remove() {
  if (!path.empty()) unlink(path.c_str());
  path.clear();
}

int runProgram(const char* const* argv, int limitSeconds, std::string* output) {
  output->clear();
  if (sh && sh->interruptRequest) return SIM4_INTERRUPTED;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return SIM4_FAILED;
  std::fflush(nullptr);  // the child must not repeat buffered output
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return SIM4_FAILED;
  }
  if (pid == 0) sim4run::execChild(argv, fds[1]);
  close(fds[1]);
  const double end = sim4run::now() + limitSeconds;
  int outcome = SIM4_RAN;
  char buffer[8192];
  for (;;) {
    if (sh && sh->interruptRequest) {
      outcome = SIM4_INTERRUPTED;
      break;
    }
    if (sim4run::now() > end) {
      outcome = SIM4_FAILED;
      break;
    }
    pollfd p = {fds[0], POLLIN, 0};
    int ready = poll(&p, 1, 100);
    if (ready < 0 && errno != EINTR) {
      outcome = SIM4_FAILED;
      break;
    }
    if (ready <= 0) continue;
    ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      outcome = SIM4_FAILED;
      break;
    }
    if (got == 0) break;
    output->append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  if (outcome != SIM4_RAN) {
    sim4run::killAndReap(pid);
    return outcome;
  }
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // Exit status 0 or 1 means it ran; an exec failure exits 127.
  if (waited != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return SIM4_FAILED;
  return SIM4_RAN;
}

int runSim4(const char* first, const char* second, std::string* output) {
  output->clear();
  if (!pageMayRun(PAGE_RUN_PROGRAM, "sim4")) return SIM4_REFUSED;
  const char* argv[] = {"sim4", first, second, "A=2", nullptr};
  return runProgram(argv, kSim4TimeLimit, output);
}

int score_sim4(const S_VASE* seq1, const S_VASE* seq2, double result[8]) {
  using namespace sim4run;
  if (!seq1 || !seq2 || seq1->length <= 0 || seq2->length <= 0 || !seq1->se || !seq2->se) return 0;
  for (int i = 0; i < 8; i++) result[i] = 0;
  const bool swapped = seq2->length < seq1->length;
  const S_VASE* a = swapped ? seq2 : seq1;  // the shorter one's file first
  const S_VASE* b = swapped ? seq1 : seq2;
  Sim4File fa, fb;
  std::string out;
  int ran = SIM4_FAILED;
  if (fa.write(a) && fb.write(b)) ran = runSim4(fa.path.c_str(), fb.path.c_str(), &out);
  if (ran == SIM4_REFUSED || ran == SIM4_INTERRUPTED) return 0;
  if (ran != SIM4_RAN) return wrer("[2117] do you have sim4 program? Get and build it from %s", SIM4_SOURCE);
  std::vector<std::string> text = sim4Lines(out);
  if (text.empty()) {
    if (settingOn("l_info")) wrou(" Info> sim4 %s %s : did not align\n", seq2->name, seq1->name);
    return 1;
  }
  size_t i = 0;
  while (i < text.size() && std::strncmp(skipBlanks(text[i].c_str()), "a {", 3) != 0) i++;
  int segments = 0;
  long long overlap = 0;
  double sum = 0;
  int x1min = 0, y1min = 0, x2max = 0, y2max = 0;
  for (; i < text.size(); i++) {
    const char* p = skipBlanks(text[i].c_str());
    int x1, y1, x2, y2;
    float pc;
    if (*p != 'l' || std::sscanf(p + 1, "%d %d %d %d %f", &x1, &y1, &x2, &y2, &pc) != 5) continue;
    // An empty segment (ends one before its starts) is no segment.
    if (x1 - x2 == 1 && y1 - y2 == 1) continue;
    if (x2 - x1 == y2 - y1) {
      const int length = x2 - x1 + 1;
      if (!segments || x1 < x1min) x1min = x1;
      if (!segments || y1 < y1min) y1min = y1;
      if (!segments || x2 > x2max) x2max = x2;
      if (!segments || y2 > y2max) y2max = y2;
      segments++;
      overlap += length;
      sum += static_cast<double>(length) * pc;
    } else {
      wrer("[2116] corrupt message from sim4 %s/%s %d:%d %d:%d", seq2->name, seq1->name, x1, x2, y1, y2);
    }
  }
  if (overlap == 0) return 1;
  result[0] = sum * 0.01 / static_cast<double>(overlap);
  result[1] = static_cast<double>(overlap);
  result[2] = segments - 1;
  result[3] = sum * 0.01 / a->length;
  // x belongs to the first file (the shorter one): entries 5 and 6 always
  // describe seq1, 7 and 8 seq2.
  double xs[2] = {static_cast<double>(x1min), static_cast<double>(x2max)};
  double ys[2] = {static_cast<double>(y1min), static_cast<double>(y2max)};
  const double* s1 = swapped ? ys : xs;
  const double* s2 = swapped ? xs : ys;
  result[4] = s1[0];
  result[5] = s1[1];
  result[6] = s2[0];
  result[7] = s2[1];
  return 1;
}
