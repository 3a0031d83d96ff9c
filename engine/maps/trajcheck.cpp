// The append check of trajectories: the header is read through a plain
// descriptor field by field, so a file of many frames costs no more than
// its header and its size.
#include "engine/maps/trajcheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/maps/trajterms.h"
#include "engine/projectfile/trajectory.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/pagegate.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vocabulary.h"

namespace trajcheck {

const int kTextMax = 1024;  // the reading buffer of one conditions text

struct Reader {
  int fd;
  long long at = 0;
  bool ok = true;
  bool bytes(void* to, long long n) {
    if (!ok) return false;
    char* p = static_cast<char*>(to);
    for (long long got = 0; got < n;) {
      ssize_t r = read(fd, p + got, static_cast<size_t>(n - got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return ok = false;
      got += r;
    }
    at += n;
    return true;
  }
  int32_t i4() {
    unsigned char b[4] = {0, 0, 0, 0};
    bytes(b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]);
  }
  // A conditions text; false at its end or when the file is damaged.
  std::string text() {
    int32_t n = i4();
    if (!ok || n < 0 || n > kTextMax) {
      ok = false;
      return std::string();
    }
    std::string s(static_cast<size_t>(n), '\0');
    bytes(&s[0], n);
    size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
  }
};

int corrupt(const char* path) { return wrer("[2422] cannot append: movie \"%s\" is corrupt", path); }

// The checks after the file is open.
int check(Reader& r, long long size, const char* path, int count) {
  int32_t magic = r.i4();
  if (!r.ok) return corrupt(path);
  if (magic != TRAJ_MAGIC) return wrer("[2418] cannot append: file \"%s\" does not contain VEK movie", path);
  int32_t atoms = r.i4();
  if (!r.ok) return corrupt(path);
  // The writer always adds the conditions block, also for an object of
  // no atoms (minus 0).
  if (atoms == -count) {
    std::string terms = r.text();
    if (!r.ok) return corrupt(path);
    std::vector<std::string> items;
    for (;;) {
      std::string item = r.text();
      if (!r.ok) return corrupt(path);
      if (item.empty()) break;
      items.push_back(item);
    }
    if (!checkTrajectoryTerms(path, terms.c_str())) return 0;
    if (settingOn("l_info")) {
      wrou(" Info> trajectory was recorded under the following conditions:\n");
      for (const std::string& s : items) wrou("%s\n", s.c_str());
    }
  } else if (atoms != count) {
    return wrer("[2419] cannot append to file \"%s\": wrong number of atoms", path);
  }
  int nvar = 0;
  std::vector<int32_t> words = trajectory::variableMap(sh->cuob, 1, &nvar);
  int32_t stored = r.i4();
  bool differ = r.ok && stored != nvar;
  for (size_t k = 0; k < words.size() && r.ok && !differ; k++) differ = r.i4() != words[k];
  if (!r.ok) return corrupt(path);
  if (differ) return wrer("[2421] cannot append to file \"%s\": free variables differ", path);
  long long frame = 8LL * (1 + trajectory::activeTerms() + nvar);
  if ((size - r.at) % frame != 0) return wrer("[2420] cannot append to file \"%s\": partial frame in the end", path);
  return 1;
}

}  // namespace trajcheck

int checkTrajectory(const char* path, int count) {
  using namespace trajcheck;
  // Page input reads only its own files: the conditions texts are shown.
  if (!path || !pageMayRead(path)) return 0;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return wrer("[2416] cannot append: file \"%s\" not found", path);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    wrer("[2417] cannot stat file %s : $", path);
    std::fprintf(sh->fper ? sh->fper : stderr, "%s\n", std::strerror(err));
    return corrupt(path);
  }
  Reader r{fd};
  int ok = check(r, static_cast<long long>(st.st_size), path, count);
  close(fd);
  return ok;
}
