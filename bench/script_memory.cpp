// The memory of a long script: 10,000 and 1,000,000 lines of
// x = Sql("select 1") on a database file, each run by a child process of
// its own as the console runs a script piped into it (the lines streamed
// from its standard input). Prints each run's peak resident memory and the
// ratio of the long run's peak to the short one's against the goal 1.10:
// the lines done leave nothing behind. The same scripts read as files are
// printed beside them; a command file is held in memory whole as it is
// read, so those peaks grow by the script's own size. Nothing here fails a
// build.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/vkshell.h"

namespace {

const char kLine[] = "x = Sql(\"select 1\")\n";

// The lines that open the database; the script's own lines follow them.
std::string opening(const std::string& home) {
  const std::string db = home + "/lines.dxvt";
  return "make dravex database filename=\"" + db + "\"\nconnect dravex filename=\"" + db + "\"\n";
}

// Writes the opening and n lines to fd and closes it.
void writeScript(int fd, const std::string& head, long n) {
  std::string block;
  for (int i = 0; i < 1000; i++) block += kLine;
  bool ok = write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size());
  for (long done = 0; ok && done < n; done += 1000) {
    const size_t bytes = (n - done >= 1000 ? 1000 : static_cast<size_t>(n - done)) * (sizeof kLine - 1);
    ok = write(fd, block.data(), bytes) == static_cast<ssize_t>(bytes);
  }
  close(fd);
}

// A child that starts a shell and runs the script of n lines, streamed
// through its standard input (piped) or read from a file; its peak in MB,
// or -1 when it failed.
double peakMb(long n, bool piped) {
  pid_t child = fork();
  if (child == 0) {
    std::string home;
    if (!vkbbench::startShell("script_memory", &home)) _exit(1);
    vkbbench::silence(true);
    const std::string head = opening(home);
    if (piped) {
      int fds[2];
      if (pipe(fds) != 0) _exit(1);
      pid_t writer = fork();
      if (writer == 0) {
        close(fds[0]);
        writeScript(fds[1], head, n);
        _exit(0);
      }
      close(fds[1]);
      if (dup2(fds[0], 0) != 0) _exit(1);
      close(fds[0]);
      if (!oecmfif(stdin, 0, "stdin")) _exit(1);
      vkEnterLoop(0);
      waitpid(writer, nullptr, 0);
    } else {
      const std::string path = home + "/lines.vek";
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0) _exit(1);
      writeScript(fd, head, n);
      // As the console runs a file: its standard input is not read after it.
      sh->terminalEnded = 1;
      if (!oecmfi(path.c_str(), 0)) _exit(1);
      vkEnterLoop(0);
    }
    vkbbench::removeHome();
    _exit(0);
  }
  const vkbbench::PeerChild run = vkbbench::waitPeer(child);
  return run.ok ? static_cast<double>(run.maxKb) / 1024.0 : -1;
}

}  // namespace

int main() {
  const double shortPiped = peakMb(10000, true), longPiped = peakMb(1000000, true);
  const double shortFile = peakMb(10000, false), longFile = peakMb(1000000, false);
  std::printf("piped script, 10^4 lines: peak %.1f MB\n", shortPiped);
  std::printf("piped script, 10^6 lines: peak %.1f MB\n", longPiped);
  if (shortPiped > 0 && longPiped > 0)
    std::printf("ratio 10^6 / 10^4 lines: %.3f (goal <= 1.10)\n", longPiped / shortPiped);
  std::printf("script file, 10^4 lines: peak %.1f MB; 10^6 lines: peak %.1f MB (the file is held whole: %.1f MB)\n",
              shortFile, longFile, 1e6 * (sizeof kLine - 1) / 1048576.0);
  return shortPiped > 0 && longPiped > 0 && shortFile > 0 && longFile > 0 ? 0 : 1;
}
