// Residue-library entries into atoms: rdResidue and its text reader,
// rdVtResidue, and the formal-charge texts st2qfm and qfm2st. Library
// entries may come from user files: every number that indexes a table is
// checked against it, every line is scanned by bounded fields.
#include "engine/objects/build/reslib.h"

#include <cstdint>  // for uint64_t
#include <cstdio>   // for sscanf, snprintf
#include <cstdlib>  // for free, strtol
#include <cstring>  // for strncmp, strlen, memcpy

#include "engine/forcefield/energy/covalent.h"              // for NWTO_SERIES
#include "engine/forcefield/energy/forcefield_services.h"  // for FF_*_START
#include "engine/forcefield/energy/libframe.h"             // for ffClose, ffLabel
#include "engine/forcefield/energy/restypes.h"             // for ffOpenResidueLibraries
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/resblock.h"
#include "engine/objects/model/restype.h"  // for S_RETY
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // for settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

int addExtraBond(S_AT* a, S_AT* b, unsigned type) {
  S_VK* v = a->vk;
  int m = 0;
  while (v->c2 && v->c2[m]) m++;
  S_AT** grown = static_cast<S_AT**>(
      vkRealloc(v->c2, sizeof(S_AT*), static_cast<long long>(m) + 2, "c2", "S_AT *", __FILE__, __LINE__));
  if (!grown) return 0;
  grown[m] = b;
  grown[m + 1] = nullptr;
  v->c2 = grown;
  if (m < 4) v->c2ty = (v->c2ty & ~(0xffu << (8 * m))) | ((type & 0xffu) << (8 * m));
  return 1;
}

namespace reslib {

const double kRadPerDegree = 0.017453292519943;
// Table sizes that the numbers of an entry index.
const int kTorsionTypes = FF_TOTY_START + NWTO_SERIES;
const int kAngleTypes = FF_BBTY_START;
const int kBondTypes = FF_BSTY_START;

// Lines of a text block: each ends at NUL or newline, a carriage return
// before the newline dropped.
struct LineWalk {
  const char* p;
  const char* end;
  // The next line into buf (cut to its size) and its full length; false at
  // the end of the text.
  bool next(char* buf, size_t size, size_t* length) {
    if (p >= end) return false;
    const char* q = p;
    while (q < end && *q && *q != '\n') q++;
    size_t n = static_cast<size_t>(q - p);
    if (n > 0 && p[n - 1] == '\r') n--;
    size_t c = n < size - 1 ? n : size - 1;
    std::memcpy(buf, p, c);
    buf[c] = 0;
    *length = n;
    p = q < end ? q + 1 : q;
    return true;
  }
};

bool isRecord(const char* line, const char* keyword) { return std::strncmp(line, keyword, 5) == 0; }

// Adds the atom's residue blocks "a" and "i" to mm and tamm; false when
// memory is out (nothing changed that matters: mm may be longer).
bool addBlocks(S_RE* re, void* atoms, void* vks) {
  size_t n = re->tamm ? std::strlen(re->tamm) : 0;
  if (!ownResidueTables(re)) return false;
  void** mm = static_cast<void**>(
      vkRealloc(re->mm, sizeof(void*), static_cast<long long>(n) + 2, "pre->mm", "void *", __FILE__, __LINE__));
  if (!mm) return false;
  re->mm = mm;
  char* tamm = static_cast<char*>(
      vkRealloc(re->tamm, 1, static_cast<long long>(n) + 3, "pre->tamm", "char", __FILE__, __LINE__));
  if (!tamm) return false;
  re->tamm = tamm;
  mm[n] = atoms;
  mm[n + 1] = vks;
  tamm[n] = 'a';
  tamm[n + 1] = 'i';
  tamm[n + 2] = 0;
  return true;
}

// Allocates n atoms with their records, registers them with the residue
// and links them after *tail; null with nothing allocated on failure.
S_AT* newAtoms(int n, S_RE* re, S_AT** tail) {
  S_AT* atoms = NNEW0(S_AT, n);
  if (!atoms) return nullptr;
  S_VK* vks = NNEW0(S_VK, n);
  if (!vks) {
    free(atoms);
    return nullptr;
  }
  if (!addBlocks(re, atoms, vks)) {
    free(atoms);
    free(vks);
    return nullptr;
  }
  S_AT* last = *tail;
  for (int i = 0; i < n; i++) {
    S_AT* a = &atoms[i];
    a->vk = &vks[i];
    // The residue is set here already so that a failed read leaves atoms
    // that deleting the residue reaches and frees.
    a->re = re;
    a->prev = last;
    a->vk->chainPrev = last;
    if (last) {
      last->next = a;
      if (last->vk) last->vk->chainNext = a;
    }
    last = a;
  }
  *tail = last;
  if (!re->firstAtom) re->firstAtom = atoms;
  return atoms;
}

// The fields of one "atre" line after its first ten characters.
struct AtomLine {
  char na[8], tona[8], tofl[4], anna[8], anfl[4], bona[8], bofl[4], qfm[8];
  int cd, lwat, gu, tyto, tyba, tybl;
  double qu, tv, av, bv;
};

int scanAtomLine(const char* line, AtomLine* f) {
  *f = AtomLine{};
  return std::sscanf(line + 10, "%4s%3d%4d%7lf%2d%4s%1s%9lf%6d%4s%1s%8lf%6d%4s%1s%6lf%6d%4s", f->na, &f->cd,
                     &f->lwat, &f->qu, &f->gu, f->tona, f->tofl, &f->tv, &f->tyto, f->anna, f->anfl, &f->av,
                     &f->tyba, f->bona, f->bofl, &f->bv, &f->tybl, f->qfm);
}

void copyName(char* to, const char* from) {
  std::memset(to, 0, 5);
  for (int i = 0; i < 4 && from[i]; i++) to[i] = from[i];
}

// Reads the entry's lines into the atoms; 1, or 0 after an error (or,
// silently, at a short or incomplete atom line).
struct EntryRead {
  S_AT* atoms;
  int n;
  int klass;
  const char* name;
  S_AT** pair;
  S_RE* re;
  int read = 0;
  int lastGroup = 0;
  S_AT* leader = nullptr;
  S_AT* exitAtom = nullptr;
  bool bug = false;

  int atomLine(const char* line, size_t length) {
    if (bug) wrou("%s\n", line);
    AtomLine f;
    if (length < 87 || read >= n || scanAtomLine(line, &f) < 17) return 0;
    S_AT* a = &atoms[read];
    S_VK* v = a->vk;
    int tyto = f.tyto < 0 ? 799 - f.tyto : f.tyto;
    if (f.cd < 0 || f.cd >= VK_ATOM_CODES) return wrer("[825] wrong atom code %d in residue %s", f.cd, name);
    if (tyto >= kTorsionTypes || f.tyba < 0 || f.tyba >= kAngleTypes || f.tybl < 0 || f.tybl >= kBondTypes)
      return wrer("[825] wrong variable types %d %d %d in residue %s", f.tyto, f.tyba, f.tybl, name);
    if (f.lwat == 0) v->parent = pair[0];
    else if (f.lwat == -1) v->parent = &sh->originAtoms[2];
    else if (f.lwat >= 1 && f.lwat <= read) v->parent = &atoms[f.lwat - 1];
    else return wrer("[825] wrong lwat connectivity in residue %s", name);
    if (bug) wrou(" %s: tyto = %d\n", f.tona, tyto);
    a->code = &sh->atomCodes[f.cd];
    copyName(a->name, f.na);
    a->charge = static_cast<float>(f.qu);
    a->bfac = 20.0f;
    a->occ = 1.0f;
    a->altLoc = ' ';
    a->fcharge12 = static_cast<signed char>(f.qfm[0] ? st2qfm(f.qfm) : 0);
    bool torsionFree = f.tofl[0] == '+';
    if (torsionFree) a->stereo |= 1u << 30;
    if (f.gu == 0) {
      v->auxLink = nullptr;
    } else {
      if (f.gu != lastGroup || !leader) leader = a;
      v->auxLink = leader;
    }
    lastGroup = f.gu;
    v->torsion = f.tv * kRadPerDegree;
    v->angle = f.av * kRadPerDegree;
    v->bond = f.bv;
    v->tNum = static_cast<uint16_t>(tyto);
    v->aNum = static_cast<uint16_t>(f.tyba);
    v->bNum = static_cast<uint16_t>(f.tybl);
    v->tMask = torsionFree;
    v->aMask = f.anfl[0] == '+';
    v->bMask = f.bofl[0] == '+';
    v->tKind = f.tona[0] == 'f' ? 0 : 1;
    v->phaseBase = v->tKind ? a : nullptr;
    copyName(v->tName, f.tona);
    copyName(v->aName, f.anna);
    copyName(v->bName, f.bona);
    v->chargeCopy = a->charge;
    bool representative = (klass == 0 && std::strncmp(a->name, "ca", 2) == 0) ||
                          (klass == 2 && std::strncmp(a->name, "c3", 2) == 0);
    if (representative) re->labelAtom = a;
    read++;
    return 1;
  }

  // The exit atom is taken once the entry is read: atoms after an early
  // "lwat" line still hang on the previous residue's exit, never on an
  // atom not read yet.
  int exitLine(const char* line) {
    int k = 0;
    if (std::sscanf(line + 5, "%6d", &k) != 1 || k < 1 || k > n) return wrer("[826] wrong lwat");
    exitAtom = &atoms[k - 1];
    return 1;
  }


  int extraLine(const char* line) {
    int i = 0, j = 0, type = 0;
    int k = std::sscanf(line + 5, "%6d%6d%6d", &i, &j, &type);
    if (k < 2 || i < 1 || i > n || j < 1 || j > n || i == j)
      return wrer("[827] error while reading extra bonds from %s", name);
    if (k < 3) type = 0;
    unsigned t = static_cast<unsigned>(type) & 0xffu;
    return addExtraBond(&atoms[i - 1], &atoms[j - 1], t) && addExtraBond(&atoms[j - 1], &atoms[i - 1], t);
  }
};

}  // namespace reslib

S_AT* rdResidueText(const char* text, long long length, int klass, const char* name, S_AT** pair, S_RE* re) {
  using namespace reslib;
  if (!text || length <= 0 || !pair || !re) return nullptr;
  if (!name) name = "";
  char line[256];
  size_t n = 0;
  // The walk starts one byte into the "nare" line, so that line ends no
  // entry.
  LineWalk count{text + 1, text + length};
  int atoms = 0;
  while (count.next(line, sizeof line, &n)) {
    if (isRecord(line, "nare ")) break;
    if (isRecord(line, "atre ")) atoms++;
  }
  if (atoms == 0) return wrer("[824] empty residue %s ", name), nullptr;
  S_AT* first = newAtoms(atoms, re, &pair[1]);
  if (!first) return nullptr;
  EntryRead r{first, atoms, klass, name, pair, re};
  r.bug = settingOn("l_bug");
  LineWalk walk{text + 1, text + length};
  while (walk.next(line, sizeof line, &n)) {
    if (isRecord(line, "nare ")) break;
    int ok = 1;
    if (isRecord(line, "atre ")) ok = r.atomLine(line, n);
    else if (isRecord(line, "lwat ")) ok = r.exitLine(line);
    else if (isRecord(line, "exbo ")) ok = r.extraLine(line);
    if (!ok) return nullptr;
  }
  if (r.exitAtom) pair[0] = r.exitAtom;
  if (!re->labelAtom) re->labelAtom = first;
  return first;
}

namespace reslib {

// The last library type named name (4 characters) that has entry text.
const S_RETY* lastLibraryType(const char* name) {
  const S_RETY* found = nullptr;
  for (const S_RETY* t = sh->retys; t && t->classIndex != RETY_UNKNOWN_CLASS; t = t->next)
    if (t->entry >= 0 && std::strncmp(t->name, name, 4) == 0) found = t;
  return found;
}

int notInLibraries(const char* name) {
  return wrer("[823] residue  %s  is not present in the residue libraries %s\n  Hint> use command: %s %s [%s] "
              "\"usr\" rs_this_residue   OR  %s\n        OR replace or get rid of unimportant residues",
              name, ffLabel(), "write", "library", "append", "convert");
}

}  // namespace reslib

namespace reslib {
// Holds in force: the libraries are open already.
int held = 0;
}  // namespace reslib

ResidueLibraryHold::ResidueLibraryHold() : ok_(ffOpenResidueLibraries() != 0) {
  if (ok_) reslib::held++;
}

ResidueLibraryHold::~ResidueLibraryHold() {
  if (!ok_) return;
  reslib::held--;
  ffClose(0, nullptr);
}

S_AT* rdResidue(const char* name, S_AT** pair, S_RE* re) {
  using namespace reslib;
  if (!sh || !pair || !re) return nullptr;
  char own[6] = {0};
  std::memcpy(own, re->name, sizeof re->name);
  const S_RETY* t = nullptr;
  if (name) {
    t = lastLibraryType(name);
  } else {
    name = own;
    if (re->rety && re->rety->classIndex != RETY_UNKNOWN_CLASS && re->rety->entry >= 0) t = re->rety;
  }
  const bool open = held == 0;
  if (open && !ffOpenResidueLibraries()) return nullptr;
  // A generated entry lies in the store, which the opening placed after
  // the user libraries: its offset follows wherever that text put it.
  if (t && t->stored > 0) const_cast<S_RETY*>(t)->entry = static_cast<int>(sh->wrlibBase + t->stored - 1);
  // The offset was taken from this text by the type reader; a library
  // that changed on disk since then must not be read at a stale offset.
  bool valid = t && t->entry < sh->gbfiln && isRecord(sh->gbfibf + t->entry, "nare ");
  if (valid) {
    char word[8] = {0};
    valid = std::sscanf(sh->gbfibf + t->entry + 5, "%4s", word) == 1 && std::strncmp(word, t->name, 4) == 0;
  }
  if (!valid) {
    notInLibraries(name);
    if (open) ffClose(0, nullptr);
    return nullptr;
  }
  S_AT* first = rdResidueText(sh->gbfibf + t->entry, sh->gbfiln - t->entry, t->classIndex, name, pair, re);
  if (open) ffClose(0, nullptr);
  return first;
}

// ---- generated entries ------------------------------------------------------------

namespace reslib {

// Bytes of the store up to its last non-NUL byte. The store grows by 64 K
// of NULs at a time: the empty tail is passed over eight bytes at a step.
long long storeUsed() {
  const char* s = sh->wrlibStore;
  long long n = s ? sh->wrlibStoreSize : 0;
  while (n > 0 && n % 8 && !s[n - 1]) n--;
  for (uint64_t w = 0; n >= 8 && n % 8 == 0; n -= 8) {
    std::memcpy(&w, s + n - 8, 8);
    if (w) break;
  }
  while (n > 0 && !s[n - 1]) n--;
  return n;
}

const char kNewEntries[] = "+(new entries)";

void markNewEntries() {
  size_t n = strnlen(sh->gbfina, sizeof sh->gbfina);
  if (n > 0 && sh->gbfina[n - 1] == ')') return;
  if (n + sizeof kNewEntries <= sizeof sh->gbfina) std::memcpy(sh->gbfina + n, kNewEntries, sizeof kNewEntries);
}

// Makes the open text hold at least n bytes (one spare byte NUL), the new
// bytes NUL but the last `filled` before n, which the caller writes at
// once (clearing them too would double the writes of a large store);
// false after the message.
bool growText(long long n, long long filled) {
  if (n <= sh->gbfiln) return true;
  // The read position moves with the block.
  long long at = sh->gbfipo && sh->gbfibf ? sh->gbfipo - sh->gbfibf : -1;
  char* grown = static_cast<char*>(vkRealloc(sh->gbfibf, 1, n + 1, "gbfibf", "char", __FILE__, __LINE__));
  if (!grown) return false;
  const long long clearTo = n - filled > sh->gbfiln ? n - filled : sh->gbfiln;
  std::memset(grown + sh->gbfiln, 0, static_cast<size_t>(clearTo - sh->gbfiln));
  grown[n] = 0;
  sh->gbfibf = grown;
  sh->gbfipo = at >= 0 ? grown + at : nullptr;
  sh->gbfiln = n;
  return true;
}

}  // namespace reslib

char* reserveGeneratedEntry(long long n, long long* offset) {
  using namespace reslib;
  long long used = storeUsed();
  long long at = used ? used + 1 : 0;
  if (at + n + 1 > sh->wrlibStoreSize) {
    long long size = sh->wrlibStoreSize + (n > 65536 ? n : 65536);
    if (size < at + n + 1) size = at + n + 1;
    char* grown = static_cast<char*>(vkRealloc(sh->wrlibStore, 1, size, "wrlibStore", "char", __FILE__, __LINE__));
    if (!grown) {
      wrer("[2956] can not reallocate memory");
      return nullptr;
    }
    std::memset(grown + sh->wrlibStoreSize, 0, static_cast<size_t>(size - sh->wrlibStoreSize));
    sh->wrlibStore = grown;
    sh->wrlibStoreSize = size;
  }
  std::memset(sh->wrlibStore + at, 0, static_cast<size_t>(n));
  *offset = at;
  return sh->wrlibStore + at;
}

long long publishGeneratedEntry(long long offset, long long n) {
  using namespace reslib;
  long long at = sh->wrlibBase + offset;
  if (held > 0 && sh->gbfibf) {
    if (!growText(at + n, n)) {
      wrer("[2956] can not reallocate memory");
      return -1;
    }
    std::memcpy(sh->gbfibf + at, sh->wrlibStore + offset, static_cast<size_t>(n));
    markNewEntries();
  }
  return at;
}

int appendGeneratedEntries() {
  using namespace reslib;
  // The store starts after the NUL that ends the libraries' last line.
  long long base = sh->gbfiln + 1;
  long long used = storeUsed();
  if (used > 0) {
    if (!growText(base + used, used)) return 0;
    std::memcpy(sh->gbfibf + base, sh->wrlibStore, static_cast<size_t>(used));
    markNewEntries();
  }
  sh->wrlibBase = base;
  return 1;
}

void freeGeneratedEntries() {
  if (!sh) return;
  free(sh->wrlibStore);
  sh->wrlibStore = nullptr;
  sh->wrlibStoreSize = 0;
  sh->wrlibBase = 0;
}

// ---- virtual atoms --------------------------------------------------------------

S_AT* rdVtResidue(S_AT** pair, S_RE* re) {
  using namespace reslib;
  if (!pair || !re) return nullptr;
  S_AT* tail = pair[1];
  S_AT* vt = newAtoms(2, re, &tail);
  if (!vt) return nullptr;
  const char* names[2] = {"vt1", "vt2"};
  const char* vars[2][3] = {{"tvt1", "avt1", "bvt1"}, {"tvt2", "avt2", "bvt2"}};
  for (int i = 0; i < 2; i++) {
    S_AT* a = &vt[i];
    S_VK* v = a->vk;
    copyName(a->name, names[i]);
    a->altLoc = ' ';
    a->code = &sh->atomCodes[302 + i];
    a->occ = 1.0f;
    a->bfac = 20.0f;
    v->parent = i ? &vt[0] : pair[0];
    v->torsion = 180 * kRadPerDegree;
    v->angle = 90 * kRadPerDegree;
    v->bond = 1.0;
    copyName(v->tName, vars[i][0]);
    copyName(v->aName, vars[i][1]);
    copyName(v->bName, vars[i][2]);
    v->aNum = 50;
    v->bNum = 40;
    v->tMask = 1;
    v->aMask = 1;
    v->bMask = i ? 0 : 1;
    v->tKind = 1;
    v->phaseBase = a;
  }
  if (!re->labelAtom) re->labelAtom = vt;
  pair[0] = pair[1] = &vt[1];
  return vt;
}

// ---- formal charges ---------------------------------------------------------------

int st2qfm(const char* text) {
  using namespace reslib;
  if (!text) return 0;
  // Whole charges beyond 20 are out of range anyway; clamping them keeps
  // the products below from overflowing.
  auto number = [](const char* s) {
    long v = std::strtol(s, nullptr, 10);
    return v > 1000 ? 1000L : v < -1000 ? -1000L : v;
  };
  long value;
  if (const char* slash = std::strchr(text, '/')) {
    char d = slash[1];
    if (d != '1' && d != '2' && d != '3' && d != '4' && d != '6')
      return wrer("[2936] bad formal charge description \"%s\"", text);
    value = number(text) * 12 / (d - '0');
  } else if (text[0] == 'p') {
    value = number(text + 1);
  } else if (text[0] == 'm') {
    value = -number(text + 1);
  } else {
    value = number(text) * 12;
  }
  if (value >= 128 || value <= -128) return wrer("[2937] bad formal charge description \"%s\"", text);
  return static_cast<int>(value);
}

const char* qfm2st(int q) {
  using namespace reslib;
  static char text[16];
  if (q == 0) return std::strcpy(text, " 0  ");
  int n = q < 0 ? -q : q;
  std::strcpy(text, "    ");
  text[0] = q > 0 ? '+' : '-';
  if (n % 12 == 0 && n / 12 < 10) {
    text[1] = static_cast<char>('0' + n / 12);
    return text;
  }
  const int rules[4][2] = {{6, 2}, {4, 3}, {3, 4}, {2, 6}};
  for (const auto& r : rules) {
    if (n % r[0] || n / r[0] > 9) continue;
    text[1] = static_cast<char>('0' + n / r[0]);
    text[2] = '/';
    text[3] = static_cast<char>('0' + r[1]);
    return text;
  }
  std::snprintf(text, sizeof text, "%c%-3d", q > 0 ? 'p' : 'm', n);
  return text;
}
