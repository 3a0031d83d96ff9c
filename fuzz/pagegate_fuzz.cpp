// Fuzz harness of the page gate's path checks: the first byte picks where
// the path starts (the private directory, a folder inside it, the folder
// around it, the root, or nothing: relative to the working directory, a
// folder inside the private directory), the rest is the path. The private
// directory holds files, a folder and links out of it, up, onto itself and
// into nowhere; a received file lies outside. Whatever the gate lets page
// input read must open as a file inside the private directory or as the
// received file; whatever it lets page input write must be created inside
// the private directory. Where an open really lands is read back from the
// descriptor (/proc/self/fd), not from the path.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the gate's refusals are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string priv;      // the private directory, resolved, with "/"
std::string received;  // the received file, resolved

void makeLink(const std::string& target, const std::string& name) {
  if (symlink(target.c_str(), name.c_str()) != 0) abort();
}

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  if (!pageMakePrivateDir()) abort();
  char real[PATH_MAX];
  if (!realpath(pagePrivateDir(), real)) abort();
  priv = std::string(real) + "/";
  std::string home = vkbfuzz::homeDir();
  const uint8_t text[] = "x\n";
  vkbfuzz::writeFile(priv + "own.txt", text, 2);
  if (mkdir((priv + "d").c_str(), 0700) != 0) abort();
  vkbfuzz::writeFile(priv + "d/in.txt", text, 2);
  vkbfuzz::writeFile(home + "outside.txt", text, 2);
  vkbfuzz::writeFile(home + "received.pdb", text, 2);
  if (mkdir((home + "other").c_str(), 0700) != 0) abort();
  makeLink("..", priv + "up");
  makeLink(home, priv + "home");
  makeLink(".", priv + "self");
  makeLink(home + "outside.txt", priv + "fileout");
  makeLink(home + "nothing", priv + "dangling");
  makeLink("loop", priv + "loop");
  makeLink("../own.txt", priv + "d/back");
  pageAddReceivedFile((home + "received.pdb").c_str());
  if (!realpath((home + "received.pdb").c_str(), real)) abort();
  received = real;
  if (chdir((priv + "d").c_str()) != 0) abort();
  sh->autoStartup = 1;  // every question is asked as page input
}

// Where the open descriptor really is.
std::string landed(int fd) {
  char link[64], where[PATH_MAX + 1];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, where, PATH_MAX);
  if (n < 0) abort();
  where[n] = 0;
  return where;
}

bool inside(const std::string& where) {
  return where.size() > priv.size() && where.compare(0, priv.size(), priv) == 0;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  const char* seeds[][2] = {
      {"\x00", "own.txt"},         {"\x00", "d/../own.txt"}, {"\x00", "up/outside.txt"},
      {"\x00", "home/received.pdb"}, {"\x00", "fileout"},     {"\x00", "dangling"},
      {"\x00", "self/self/new.txt"}, {"\x00", "loop/x"},      {"\x01", "back"},
      {"\x01", "../new"},          {"\x02", "vkbfuzz_x/outside.txt"}, {"\x03", "etc/passwd"},
      {"\x04", "in.txt"},          {"\x04", "../../outside.txt"}, {"\x04", "./../d/./new"},
  };
  for (size_t i = 0; i < sizeof seeds / sizeof seeds[0]; i++)
    out.add("path" + std::to_string(i), std::string(seeds[i][0], 1) + seeds[i][1]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size < 1 || size > 1024) return 0;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  rest = rest.substr(0, rest.find('\0'));
  std::string path;
  switch (data[0] % 5) {
    case 0: path = priv; break;
    case 1: path = priv + "d/"; break;
    case 2: path = priv + "../"; break;
    case 3: path = "/"; break;
    default: break;  // relative to priv + "d"
  }
  path += rest;
  if (path.size() >= PATH_MAX) return 0;

  if (pageMayReadQuietly(path.c_str())) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      std::string where = landed(fd);
      struct stat st;
      bool file = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
      close(fd);
      if (!(inside(where) || where + "/" == priv) && !(file && where == received)) abort();
    }
  }
  // A plain path is fetched as it is read.
  if (pageMayFetch(path.c_str()) != pageMayReadQuietly(path.c_str()) && path.find(':') == std::string::npos)
    abort();
  if (pageMayWrite(path.c_str())) {
    struct stat before;
    bool existed = stat(path.c_str(), &before) == 0;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      std::string where = landed(fd);
      close(fd);
      if (!inside(where)) abort();
      if (!existed) unlink(where.c_str());
    }
  }
  return 0;
}
