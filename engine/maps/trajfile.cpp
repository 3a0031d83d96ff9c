// Reading trajectory files: the header field by field through a plain
// descriptor, the variable map against the current object, and whole
// frames. Every count of the file is checked against the bytes left before
// anything is read or allocated from it.
#include "engine/maps/trajfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/maps/trajterms.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/trajectory.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace trajfile {

const int kItemMax = 1024;     // the reading buffer of one conditions text
const int kEnergyTerms = 26;  // the term table before the totals func, ener, pnlt

// Exactly n bytes, or ok cleared.
bool bytes(TrajIn& t, void* to, long long n) {
  if (!t.ok) return false;
  if (n < 0 || n > t.size - t.at) return t.ok = false;
  char* p = static_cast<char*>(to);
  for (long long got = 0; got < n;) {
    ssize_t r = read(t.fd, p + got, static_cast<size_t>(n - got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return t.ok = false;
    got += r;
  }
  t.at += n;
  return true;
}

int32_t i4(TrajIn& t) {
  unsigned char b[4] = {0, 0, 0, 0};
  bytes(t, b, 4);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                              static_cast<uint32_t>(b[2]) << 8 | b[3]);
}

double f8(const unsigned char* b) {
  uint64_t u = 0;
  for (int k = 0; k < 8; k++) u = u << 8 | b[k];
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

// One conditions item; *len gets its stored length. An item longer than
// the reading buffer or of a negative length is damage.
std::string item(TrajIn& t, int32_t* len) {
  int32_t n = i4(t);
  *len = n;
  if (!t.ok || n < 0 || n > kItemMax) {
    t.ok = false;
    return std::string();
  }
  std::string s(static_cast<size_t>(n), '\0');
  if (n) bytes(t, &s[0], n);
  size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  return s;
}

int bitsOf(int32_t w) { return (w & 1) + (w >> 1 & 1) + (w >> 2 & 1); }

}  // namespace trajfile

int trajOpen(TrajIn& t, const char* path) {
  trajClose(t);
  t = TrajIn();
  if (!path) {
    errno = ENOENT;
    return 0;
  }
  t.path = path;
  if (!pageMayRead(path)) {
    t.refused = true;
    errno = EACCES;
    return 0;
  }
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    t.statFailed = true;
    errno = err;
    return 0;
  }
  t.fd = fd;
  t.size = static_cast<long long>(st.st_size);
  return 1;
}

void trajClose(TrajIn& t) {
  if (t.fd >= 0) close(t.fd);
  t.fd = -1;
}

int trajHeader(TrajIn& t, int count) {
  using namespace trajfile;
  int32_t magic = i4(t);
  if (!t.ok) return 0;
  if (magic != TRAJ_MAGIC) return TRAJ_BAD_MAGIC;
  int32_t atoms = i4(t);
  if (!t.ok) return 0;
  t.atoms = atoms;
  if (atoms == -count) {
    // The writer always adds the conditions block, also for no atoms (minus 0).
    t.texts = true;
    int32_t len = 0;
    t.terms = item(t, &len);
    if (!t.ok) return 0;
    for (;;) {
      std::string s = item(t, &len);
      if (!t.ok) return 0;
      if (len <= 1) break;
      t.items.push_back(s);
    }
    if (!checkTrajectoryTerms(t.path.c_str(), t.terms.c_str())) return TRAJ_BAD_TERMS;
    t.nterms = trajectory::activeTerms();
  } else if (atoms != count) {
    return TRAJ_BAD_ATOMS;
  }
  int32_t nvar = i4(t);
  if (!t.ok) return 0;
  // Each map word names at most three values: a count the bytes left
  // cannot map is damage.
  if (nvar < 0 || nvar > 3LL * count || nvar > 3 * ((t.size - t.at) / 4)) {
    t.ok = false;
    return 0;
  }
  t.nvar = nvar;
  return 1;
}

int trajFreeFromMap(TrajIn& t, S_OB_* ob) {
  using namespace trajfile;
  sh->nfree = t.nvar;
  int n = 0;
  int32_t w = t.nvar > 0 ? i4(t) : 0;
  if (!t.ok) return 0;
  bool bad = false;
  trajectory::eachAtom(ob, [&](S_AT* a, int i) {
    if (a->vk) {
      a->vk->bMask &= ~1u;
      a->vk->aMask &= ~1u;
      a->vk->tMask &= ~1u;
    }
    if (bad || !t.ok || n >= t.nvar || w >= 8LL * (i + 1)) return;
    // A word naming an atom without variables does not fit the object.
    if (!a->vk) {
      bad = true;
      return;
    }
    if (w & 1) a->vk->bMask |= 1u;
    if (w & 2) a->vk->aMask |= 1u;
    if (w & 4) a->vk->tMask |= 1u;
    n += bitsOf(w);
    if (n > t.nvar)
      bad = true;
    else if (n < t.nvar)
      w = i4(t);
  });
  if (!t.ok) return 0;
  if (bad || n != t.nvar) return TRAJ_BAD_MAP;
  return 1;
}

int trajSkipMap(TrajIn& t) {
  using namespace trajfile;
  int n = 0;
  while (n < t.nvar) {
    int32_t w = i4(t);
    if (!t.ok) return 0;
    n += bitsOf(w);
  }
  return n == t.nvar ? 1 : TRAJ_BAD_MAP;
}

int trajWord(TrajIn& t, int32_t* w) {
  int32_t v = trajfile::i4(t);
  if (!t.ok) return 0;
  if (w) *w = v;
  return 1;
}

void trajCount(TrajIn& t) {
  t.start = t.at;
  t.frameSize = 8LL * (1 + t.nterms + t.nvar);
  long long left = t.size - t.start;
  if (left < 0) left = 0;
  long long n = left / t.frameSize;
  t.frames = n > INT_MAX ? INT_MAX : static_cast<int>(n);
  t.partial = left % t.frameSize != 0;
}

int trajSeek(TrajIn& t, int k) {
  if (t.fd < 0 || k < 1 || k > t.frames) return 0;
  long long to = t.start + (k - 1LL) * t.frameSize;
  if (lseek(t.fd, static_cast<off_t>(to), SEEK_SET) < 0) return t.ok = false;
  t.at = to;
  t.ok = true;  // a frame read past the end before leaves no damage behind
  return 1;
}

int trajFrame(TrajIn& t, double* energy, std::vector<double>* terms, std::vector<double>* values) {
  using namespace trajfile;
  if (t.frameSize <= 0 || t.frameSize > t.size - t.at) return t.ok = false;
  std::vector<unsigned char> b(static_cast<size_t>(t.frameSize));
  if (!bytes(t, b.data(), t.frameSize)) return 0;
  const unsigned char* p = b.data();
  if (energy) *energy = f8(p);
  p += 8;
  if (terms) terms->resize(static_cast<size_t>(t.nterms));
  for (int k = 0; k < t.nterms; k++, p += 8)
    if (terms) (*terms)[static_cast<size_t>(k)] = f8(p);
  if (values) values->resize(static_cast<size_t>(t.nvar));
  for (int k = 0; k < t.nvar; k++, p += 8)
    if (values) (*values)[static_cast<size_t>(k)] = f8(p);
  return 1;
}

int trajFrameBytes(TrajIn& t, char* to) {
  if (t.frameSize <= 0 || t.frameSize > t.size - t.at) return t.ok = false;
  return trajfile::bytes(t, to, t.frameSize);
}

void trajSetTerms(const std::vector<double>& terms) {
  // The writer's order: every active term with a code, totals included
  // should one be active; the three totals are not zeroed when inactive.
  size_t j = 0;
  for (int k = 0; sh->terms && k < VK_N_TERMS; k++) {
    if (sh->terms[k].active && sh->terms[k].code)
      sh->terms[k].val = j < terms.size() ? terms[j++] : 0.0;
    else if (k < trajfile::kEnergyTerms)
      sh->terms[k].val = 0.0;
  }
}

void trajSetValues(S_OB_* ob, const std::vector<double>& values) {
  size_t j = 0;
  trajectory::eachAtom(ob, [&](S_AT* a, int) {
    if (!a->vk) return;
    if ((a->vk->bMask & 1) && j < values.size()) a->vk->bond = values[j++];
    if ((a->vk->aMask & 1) && j < values.size()) a->vk->angle = values[j++];
    if ((a->vk->tMask & 1) && j < values.size()) a->vk->torsion = values[j++];
  });
}

std::vector<double> trajGetValues(const S_OB_* ob) {
  std::vector<double> v;
  trajectory::eachAtom(ob, [&](const S_AT* a, int) {
    if (!a->vk) return;
    if (a->vk->bMask & 1) v.push_back(a->vk->bond);
    if (a->vk->aMask & 1) v.push_back(a->vk->angle);
    if (a->vk->tMask & 1) v.push_back(a->vk->torsion);
  });
  return v;
}
