// The loop database writer: one chunk per run of residues whose backbone is
// whole and unbroken; alternative copies of a residue are passed over, and
// incomplete or distorted residues and chain breaks end the chunk.
#include "engine/projectfile/wrloops.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/objects/build/objnames.h"  // rest
#include "engine/objects/model/objgeom.h"  // cotoad
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"  // residueAtoms
#include "engine/projectfile/outfile.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/filehelp.h"

namespace wrloops {

// Turns the chosen molecules into loop chunks, built whole in memory and written to the file in
// one go at the end. For each residue the backbone atoms are looked up and checked, then a header
// is added if no chunk is open, then the residue's record. The last written residue and its c atom
// carry over from one residue to the next: they decide whether the chunk goes on, and the c atom
// is the start of the next record's first step.
enum { HEADER_LENGTH = 8, RECORD_LENGTH = 14, NO_TORSION = 127 };

// The truncated product; a value no integer holds counts as 0.
long long scaled(double v) {
  // The limit lies just below 2^63, about 9.22e18, beyond which the cast would be undefined. A NaN
  // fails the comparison too and gives 0.
  double p = 64.0 * v;
  return std::fabs(p) < 9.0e18 ? static_cast<long long>(p) : 0;
}

// Both positions are truncated before the subtraction, so steps added along a chunk do not pile up
// rounding errors. From 2.5 to 1.5 the step is 96 - 160 = -64, kept as byte 192 and read back as
// -64.
signed char step(double later, double earlier) {
  return static_cast<signed char>(static_cast<unsigned char>((scaled(later) - scaled(earlier)) & 0xff));
}

// One unit is 1.5 degrees, so results stay within -120 to 120 and never meet NO_TORSION; 60
// degrees gives 40.
signed char torsionUnits(double t) {
  double r = std::remainder(t, 2 * VK_PI);
  return static_cast<signed char>(static_cast<int>(std::floor(r * 38.197186342054884 + 0.5)));
}

// Borrowed pointers into the object's atoms; null means not found. Only n, ca, c and o are
// required of a residue, while b, g and d serve the side-chain torsions.
struct Backbone {
  const S_AT *n = nullptr, *c = nullptr, *o = nullptr, *ca = nullptr;
  const S_AT *b = nullptr, *g = nullptr, *d = nullptr;
};

// A side-chain atom of the branch letter: c, n, o or s, then the letter.
bool branch(const char* name, char letter) { return name[0] && std::strchr("cnos", name[0]) && name[1] == letter; }

Backbone find(const S_RE* re) {
  Backbone k;
  // The first match keeps the slot, so of "cg1" and "cg2" the one earlier in the atom list is
  // used.
  auto take = [](const S_AT*& slot, const S_AT* a, bool match) {
    if (match && !slot) slot = a;
  };
  // The list runs on into the next residue's atoms, hence the check of a->re.
  for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
    const char* s = a->name;
    take(k.n, a, !std::strcmp(s, "n"));
    take(k.c, a, !std::strcmp(s, "c"));
    take(k.o, a, !std::strcmp(s, "o"));
    take(k.ca, a, !std::strcmp(s, "ca"));
    take(k.b, a, branch(s, 'b'));
    take(k.g, a, branch(s, 'g'));
    take(k.d, a, branch(s, 'd'));
  }
  return k;
}

// Squared distance, so limits compared with it are squares: 4 means 2 Angstrom and 0.01 means 0.1.
double d2(const S_AT* a, const S_AT* b) {
  double x = a->x - b->x, y = a->y - b->y, z = a->z - b->z;
  return x * x + y * y + z * z;
}

void steps(RecOut& o, const S_AT* later, const S_AT* earlier) {
  o.u1(static_cast<unsigned char>(step(later->x, earlier->x)));
  o.u1(static_cast<unsigned char>(step(later->y, earlier->y)));
  o.u1(static_cast<unsigned char>(step(later->z, earlier->z)));
}

// A missing atom or a failed cotoad gives 127, so a residue without a g atom has no torsion in
// either place.
int chi(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d) {
  double bond = 0, angle = 0, torsion = 0;
  if (!a || !b || !c || !d || !cotoad(a, b, c, d, &bond, &angle, &torsion)) return NO_TORSION;
  return torsionUnits(torsion);
}

// An area of 50 out of 200 gives 63. 255 stands for an unknown or out-of-range value as well as
// for the full reference area; the test for 0 also guards the division.
int accessibility(const S_RE* re) {
  double most = re->rety ? re->rety->referenceArea : 0;
  if (most == 0 || re->area < 0 || re->area > most) return 255;
  return static_cast<int>(255.0 * re->area / most);
}

// The leading 0 tells a header from a record, which starts with a capital letter. Both length
// constants leave out the first two bytes: a header takes 10 bytes and a record 16.
void header(RecOut& o, const S_OB* ob, const S_ML* ml, const S_RE* re) {
  o.u1(0);
  o.u1(HEADER_LENGTH);
  size_t n = std::strlen(ob->name);
  for (size_t i = 0; i < 4; i++) o.u1(i < n ? ob->name[i] : '_');
  // The readers keep chain letters in lower case; the code has the file's.
  o.u1(ml->chain == ' ' || !ml->chain ? '_' : std::toupper(static_cast<unsigned char>(ml->chain)));
  o.i2(re->number);
  o.u1(RECORD_LENGTH);
}

// Needs n, ca, c and o to be present, which molecule checks first.
void record(RecOut& o, const S_RE* re, const Backbone& k, const S_AT* previousC) {
  char code = re->rety ? re->rety->code : 0;
  o.u1(std::isupper(static_cast<unsigned char>(code)) ? code : 'X');
  o.u1(accessibility(re));
  if (previousC) {
    steps(o, k.n, previousC);
  } else {
    // Zeros hold the place of the missing step, keeping the record's length fixed.
    for (int i = 0; i < 3; i++) o.u1(0);
  }
  steps(o, k.ca, k.n);
  steps(o, k.c, k.ca);
  steps(o, k.o, k.c);
  o.u1(chi(k.n, k.ca, k.b, k.g) & 0xff);
  o.u1(chi(k.ca, k.b, k.g, k.d) & 0xff);
}

struct Count {
  int chunks = 0, residues = 0;
};

// The molecule's chunks at the end of o.
void molecule(RecOut& o, const S_OB* ob, const S_ML* ml, Count* count) {
  bool warn = settingOn("l_warn");
  const S_RE* previous = nullptr;  // the residue written last while a chunk is open
  const S_AT* previousC = nullptr;
  for (const S_RE* re = ml->firstRes; re; re = re->next) {
    if (!re->rety || re->rety->classIndex != 0) {
      // Clearing previous is enough to close the chunk, as previousC is read only while previous
      // is set.
      previous = nullptr;
      continue;
    }
    Backbone k = find(re);
    if (!k.n || !k.ca || !k.c || !k.o) {
      if (warn) wrwarn(" Warning> [340] incomplete residue %s\n", rest(re));
      previous = nullptr;
      continue;
    }
    if (previous) {
      std::string before = rest(previous);
      // A c atom within 0.1 Angstrom of the last written one marks a copy. The chunk stays open,
      // and the next residue is still measured from the copy that was written.
      if (d2(previousC, k.c) < 0.01) {
        if (warn) wrwarn(" Warning> [341] skipping %s (alter residue for %s)\n", rest(re), before.c_str());
        continue;
      }
      if (d2(previousC, k.n) >= 4) {
        if (warn) wrwarn(" Warning> [342] chain break between %s and %s\n", rest(re), before.c_str());
        previous = nullptr;
        continue;
      }
    }
    if (d2(k.n, k.ca) >= 4 || d2(k.ca, k.c) >= 4 || d2(k.c, k.o) >= 4) {
      if (warn) wrwarn(" Warning> [343] distorted residue %s\n", rest(re));
      previous = nullptr;
      continue;
    }
    // Must come before previous is updated: the same test picks the header here and the null
    // previousC for the record.
    if (!previous) {
      header(o, ob, ml, re);
      count->chunks++;
    }
    record(o, re, k, previous ? previousC : nullptr);
    count->residues++;
    previous = re;
    previousC = k.c;
  }
}

}  // namespace wrloops

int wrLoops() {
  using namespace wrloops;
  const char* given = gecmst("def");
  const char* mode = gewrmo();
  sh->wrAppend = 0;  // append and add hold for this command only
  int slot = gecmsl(-1);
  if (!finadiv(given, &sh->fina)) return 0;
  // Drops an extension typed by the user, so that ".lps" is used.
  sh->fina.ext = "";
  std::string path = finacat(&sh->fina, "", ".lps");
  FILE* f = efopen(path.c_str(), mode);
  if (!f) return 0;
  // Without a selection, bit 0 picks the molecules; the mask with 31 keeps the shift inside 32
  // bits.
  uint32_t bit = slot >= 0 ? 1u << (slot & 31) : 1u;
  RecOut o;
  Count count;
  // With a selection the loop visits the whole object list; without one it runs once for the
  // current object, or not at all if there is none.
  for (const S_OB* ob = slot >= 0 ? sh->firstObject : sh->cuob; ob; ob = slot >= 0 ? ob->next : nullptr) {
    if (slot >= 0 && !(ob->selMask & bit)) continue;
    for (const S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & bit) molecule(o, ob, ml, &count);
  }
  size_t written = std::fwrite(o.b.data(), 1, o.b.size(), f);
  (void)written;  // a failed write is not reported: the file is what it is
  std::fclose(f);
  if (settingOn("l_info"))
    wrou(" Info> %d loop chunk%s (%d res.) %s %s\n", count.chunks, count.chunks == 1 ? "" : "s", count.residues,
         wrmowd(mode), path.c_str());
  return 1;
}
