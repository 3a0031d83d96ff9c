// Bond records of the PDB reader: disulfide bonds from SSBOND lines, the
// bonds between molecules from LINK lines (with their sanity checks) and
// the automatic links between the molecules of a read object.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/io/read/atomnames.h"
#include "engine/io/read/pdbread.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/build/bondlists.h"
#include "engine/objects/model/objfile.h"
#include "engine/shell/interp/objloops.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/specialsel.h"  // vdwRadius
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/objects/commands/movemol.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace {

// Columns a..b (1-based) of the line, shorter when the line ends earlier.
// The five-character residue key (number in four columns, insertion code)
// of columns a..a+4, blank-padded.
std::string residueKey5(const char* l, int a) {
  std::string k = pdbText(l, a, a + 4);
  // The fixed width lets ssbondKept compare keys as strings: with right-aligned numbers "   9 "
  // sorts before "  10 ", since a blank is less than a digit.
  k.resize(5, ' ');
  return k;
}

// The residue of chain, number, insertion code and first three name
// characters, searched from molecule from on.
S_RE* ssResidue(S_ML* from, char chain, long n, char ins, const std::string& name) {
  // A residue must match in chain, number, insertion code and name together; the first match in
  // list order wins, and a null start gives null.
  for (S_ML* ml = from; ml; ml = ml->next) {
    if (ml->chain != chain) continue;
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->number == n && re->ins == ins && !std::strncmp(re->name, name.c_str(), 3)) return re;
  }
  return nullptr;
}

S_AT* residueAtom(S_RE* re, const char* name) {
  // The atom list runs on into the next residue, so the test of a->re ends the walk. The first
  // atom of that name is taken whatever its alternate location; a null residue gives null.
  for (S_AT* a = re ? re->firstAtom : nullptr; a && a->re == re; a = a->next)
    if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

bool ssbondKept(const S_PDBRD& r, const char* l) {
  if (!r.part) return true;
  // Unless r.chains is one of these three values, both chain letters of the line must occur in it:
  // a bond with one end outside the chains read is dropped.
  if (r.chains != "*" && r.chains != "A" && r.chains != "H" &&
      (r.chains.find(pdbColumn(l, 16)) == std::string::npos || r.chains.find(pdbColumn(l, 30)) == std::string::npos))
    return false;
  // The first residue may not lie before the range nor the second after it, which suffices for
  // lines that name the lower residue first.
  if (r.range && (residueKey5(l, 18) < r.first || residueKey5(l, 32) > r.last)) return false;
  if (!r.atoms.empty() && !inList(r.atoms.c_str(), "sg")) return false;
  return true;
}

// One SSBOND line; 0 after the error that ends the read.
int ssbondLine(S_PDBRD& r, const char* l) {
  if (!ssbondKept(r, l)) return 1;
  long n1 = 0, n2 = 0;
  if (!pdbNumber(l, 18, 21, &n1))
    return wrer("[3484] missing res. number in file %s, line\n%s", r.source, l);
  if (!pdbNumber(l, 32, 35, &n2))
    return wrer("[3485] missing res. number in file %s, line\n%s", r.source, l);
  S_RE* r1 = ssResidue(r.ob->firstMol, pdbColumn(l, 16), n1, pdbColumn(l, 22), pdbText(l, 12, 14));
  if (!r1) {
    if (r.warn) wrwarn(" Warining> [3109] couldn't find 1st Cys for %s\n", l);
    return 1;
  }
  // The search starts at the molecule of the first residue, not at the head of the object, so the
  // partner is looked for there and in the molecules after it.
  S_RE* r2 = ssResidue(r1->ml, pdbColumn(l, 30), n2, pdbColumn(l, 36), pdbText(l, 26, 28));
  if (!r2) {
    if (r.warn) wrwarn(" Warining> [3110] couldn't find 2nd Cys for %s\n", l);
    return 1;
  }
  S_AT* sg1 = residueAtom(r1, "sg");
  if (!sg1) {
    if (r.warn) wrwarn(" Warning> [3111] '%s': couldn't find 1st sg for %.35s", r.ob->name, l);
    return 1;
  }
  S_AT* sg2 = residueAtom(r2, "sg");
  if (!sg2) {
    wrer("[3112] '%s': couldn't find 2nd sg for %.35s", r.ob->name, l);
    return 1;
  }
  int made = 0;
  // The length is checked only after the bond is made, and only for a bond that mkDtBond reports
  // as made. An odd length gives a warning, and the bond stays.
  mkDtBond(sg1, sg2, 1, &made, BF_MAKE | BF_MUTE);
  if (made && r.warn) {
    // Squared distances are compared to spare the root: 2.25 is 1.5 squared and 6.25 is 2.5
    // squared. A usual S-S length of 2.05 gives 4.20 and passes silently.
    double d2 = fuatdisq(sg1, sg2);
    if (d2 < 2.25)
      wrwarn(" Warning> [385] interatomic Distance( %s %s ) = %5.2f too short\n", atst(sg1), atst(sg2), std::sqrt(d2));
    else if (d2 > 6.25)
      wrwarn(" Warning> [386] interatomic Distance( %s %s ) = %5.2f too large\n", atst(sg1), atst(sg2), std::sqrt(d2));
  }
  return 1;
}

bool isWaterName(const std::string& name) {
  std::string n = name;
  while (!n.empty() && n.back() == ' ') n.pop_back();
  while (!n.empty() && n.front() == ' ') n.erase(0, 1);
  return n == "hoh" || n == "dod" || n == "wat" || n == "h2o";
}

// The engine name of the LINK atom of columns a..a+3; "" when empty.
std::string linkAtomName(const char* l, int a) {
  std::string f = pdbText(l, a, a + 3);
  while (!f.empty() && f.back() == ' ') f.pop_back();
  char buf[8];
  std::snprintf(buf, sizeof buf, "%s", f.c_str());
  // This pointer only tests for an empty field. atna2vk gets buf with its leading blanks, because
  // in PDB columns " ca " is an alpha carbon and "ca  " is calcium.
  const char* p = buf;
  while (*p == ' ') p++;
  if (!*p) return "";
  char* got = atna2vk(buf, 0, nullptr);
  return got ? got : "";
}

bool firstIsMetal(const S_ML* ml) {
  // The first atom stands for the whole molecule; a molecule without residues or atoms counts as
  // no metal.
  const S_AT* a = ml->firstRes ? ml->firstRes->firstAtom : nullptr;
  return a && pdbMetal(a->code);
}

// One accepted LINK line. Either end may later be exchanged for a closer atom, before any bond is
// made.
struct LinkPair {
  S_AT* a;
  S_AT* b;
};

// The listed pair with atom x at one end, or null.
LinkPair* listedWith(std::vector<LinkPair>& pairs, const S_AT* x) {
  // The result points into the vector and goes stale at the next push_back; pdbLinkRecords is done
  // with it before it adds a pair.
  for (LinkPair& p : pairs)
    if (p.a == x || p.b == x) return &p;
  return nullptr;
}

// fnPdbAtom's names cut in place at their first blank, leading blanks gone.
void cutName(char* s) {
  while (*s == ' ') std::memmove(s, s + 1, std::strlen(s));
  if (char* blank = std::strchr(s, ' ')) *blank = 0;
}

S_AT* atomOf(S_RE* re, const char* name, char alt) {
  // Unlike residueAtom this also asks for the alternate location, so a blank one does not match an
  // atom marked "a".
  for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
    if (a->altLoc == alt && !std::strcmp(a->name, name)) return a;
  return nullptr;
}

uint64_t residueKey(char chain, int number) {
  // The chain sits above bit 31 and the number below it. The cast to 32 bits without sign keeps a
  // negative number from spilling into the chain: chain "a" with -1 gives 0x61ffffffff.
  return static_cast<uint64_t>(static_cast<unsigned char>(chain)) << 32 | static_cast<uint32_t>(number);
}

// The object's residues by chain and number, each list in the order of
// fnPdbAtom's walk (molecules, then residues), made on first use: the
// LINK lines of an entry look up their atoms without a walk each.
struct ResidueIndex {
  // The index holds plain pointers and is filled once, so residues must not be added, moved or
  // deleted between the first lookup and the last.
  S_OB* ob;
  bool made = false;
  std::unordered_map<uint64_t, std::vector<S_RE*>> residues;
  explicit ResidueIndex(S_OB* object) : ob(object) {}
  // fnPdbAtom through the index.
  S_AT* find(char* name, char alt, char chain, char* resName, int number) {
    cutName(name);
    cutName(resName);
    if (!made) {
      for (S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
        for (S_RE* re = ml->firstRes; re; re = re->next) residues[residueKey(ml->chain, re->number)].push_back(re);
      made = true;
    }
    auto it = residues.find(residueKey(chain, number));
    if (it == residues.end()) return nullptr;
    // Insertion codes are not part of the key, so one list can hold several residues; they are
    // tried in turn until one has the atom.
    for (S_RE* re : it->second)
      if (S_AT* a = atomOf(re, name, alt)) return a;
    return nullptr;
  }
};

}  // namespace

// Both names must be in writable buffers, as they are cut in place. The residue name is cut but
// not compared: chain, number, atom name and alternate location decide.
S_AT* fnPdbAtom(S_OB* ob, char* name, char alt, char chain, char* resName, int number) {
  cutName(name);
  cutName(resName);
  for (S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next) {
    if (ml->chain != chain) continue;
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      if (re->number != number) continue;
      if (S_AT* a = atomOf(re, name, alt)) return a;
    }
  }
  return nullptr;
}

int pdbBonds(S_PDBRD& r, void* bonds) {
  int first = r.firstSsbond;
  // A negative index means that the read met no SSBOND line; then the one mkboli call with the
  // caller's bonds is all that is done.
  if (first < 0) {
    mkboli(r.ob, 4, bonds);
    return 1;
  }
  mkboli(r.ob, 0, nullptr);
  // The SSBOND lines are taken as one unbroken block: the first line of another kind ends the
  // loop.
  for (size_t i = first; i < r.lines.size() && !std::strncmp(r.lines[i], "ssbo", 4); i++) {
    if (r.bug) wrou(">%s\n", r.lines[i]);
    if (!ssbondLine(r, r.lines[i])) return 0;
  }
  return 1;
}

// Works in two passes: the first checks the LINK lines and gathers atom pairs, the second makes
// the bonds. No link is made before all lines are read, since the number of links between two
// residues decides whether they count.
int pdbLinkRecords(S_PDBRD& r) {
  S_OB* ob = r.ob;
  clearMolLinks();
  // Counts the molecules that are neither water nor begin with a metal atom; linkTwoMols is given
  // this number.
  int n = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_RE* re = ml->firstRes;
    if (pdbClass(re) == PDB_WATER || firstIsMetal(ml)) continue;
    if (re && pdbClass(re) == PDB_HETATM && (!std::strcmp(re->name, "hoh") || !std::strcmp(re->name, "dod"))) continue;
    n++;
  }
  std::vector<LinkPair> pairs;
  ResidueIndex index(ob);
  S_RESPAIRMAP* map = mkrepairmap();
  for (int i : r.linkLines) {
    const char* l = r.lines[static_cast<size_t>(i)];
    // A line with water or a metal at either end is passed over without a message.
    if (isWaterName(pdbText(l, 18, 21)) || isWaterName(pdbText(l, 48, 51))) continue;
    std::string n1 = linkAtomName(l, 13), n2 = linkAtomName(l, 43);
    if (n1.empty() || n2.empty() || pdbMetal(pdb_atcd(n1.c_str())) || pdbMetal(pdb_atcd(n2.c_str()))) continue;
    long k1 = 0, k2 = 0;
    pdbNumber(l, 23, 26, &k1);
    pdbNumber(l, 53, 56, &k2);
    // Copies, because the lookup cuts the names in place; four columns and the end fit into eight
    // characters.
    char name1[8], name2[8], res1[8], res2[8];
    std::snprintf(name1, sizeof name1, "%s", n1.c_str());
    std::snprintf(name2, sizeof name2, "%s", n2.c_str());
    std::snprintf(res1, sizeof res1, "%s", pdbText(l, 18, 21).c_str());
    std::snprintf(res2, sizeof res2, "%s", pdbText(l, 48, 51).c_str());
    S_AT* a = index.find(name1, pdbColumn(l, 17), pdbColumn(l, 22), res1, static_cast<int>(k1));
    S_AT* b = index.find(name2, pdbColumn(l, 47), pdbColumn(l, 52), res2, static_cast<int>(k2));
    if (!a || !b) {
      if (r.warn) wrwarn(" Warning> cannot find at least one atom specified in: '%s'.\n", l);
      continue;
    }
    if (a == b) {
      if (r.warn) wrwarn(" Warning> silly pdb LINK record skipped. it connects two identical atoms '%s'\n", l);
      continue;
    }
    if (isBond(a, b)) {
      if (r.warn) wrwarn(" Warning> skipping already existent LINK  %s <-> %s\n", atst(a), atst(b));
      continue;
    }
    // The distance must lie between 0.1 and 0.6 of the sum of the radii, squared here as 0.01 and
    // 0.36. With radii adding up to 3.4 that is 0.34 to 2.04, so a bond of 1.45 passes. Written as
    // a negation, the test also turns away a distance that is not a number.
    double s = vdwRadius(a) + vdwRadius(b);
    double d2 = fuatdisq(a, b);
    if (!(d2 < 0.36 * s * s && d2 > 0.01 * s * s)) {
      if (r.warn) {
        std::string an = atst(a);
        wrwarn(" Warning> ignoring funny-length (%.2f) LINK bond between  %s <-> %s\n", std::sqrt(d2), an.c_str(),
               atst(b));
      }
      continue;
    }
    bool met = false;
    // Between molecules a non-metal atom gets one link only. When it is already in a listed pair,
    // the nearer partner stays: with 1.6 listed and 1.4 on this line, the pair takes over the new
    // atom; at equal distance the earlier one stays.
    if (a->re->ml != b->re->ml) {
      if (LinkPair* p = pdbMetal(a->code) ? nullptr : listedWith(pairs, a)) {
        // A reference to the far end of the listed pair, so that the assignment below changes the
        // pair itself.
        S_AT*& other = p->a == a ? p->b : p->a;
        if (r.warn) {
          std::string an = atst(a), bn = atst(b);
          wrwarn(" Warning> redundant intermolecular bond to the same non-metal atom %s from %s . may be replaced by "
                 "'%s' if closer ) \n", an.c_str(), bn.c_str(), atst(other));
        }
        if (fuatdisq(a, b) < fuatdisq(a, other)) other = b;
        // The line has been merged into a listed pair, so it is neither added nor counted for its
        // residues.
        met = true;
      } else if (LinkPair* q = pdbMetal(b->code) ? nullptr : listedWith(pairs, b)) {
        S_AT*& other = q->a == b ? q->b : q->a;
        if (r.warn) {
          std::string an = atst(a), bn = atst(b);
          wrwarn(" Warning> redudndant intermolecular bond to the same non-metal atom %s from %s. May be replaced by  "
                 "%s if closer\n", bn.c_str(), an.c_str(), atst(other));
        }
        if (fuatdisq(b, a) < fuatdisq(b, other)) other = a;
        met = true;
      }
    }
    if (met) continue;
    pairs.push_back({a, b});
    addrespair(map, a->re, b->re);
  }
  for (const LinkPair& p : pairs) {
    int count = numrespair(map, p.a->re, p.b->re);
    // Three or more links between the same two residues are all refused, not just those beyond the
    // second: with a count of 3 none of the three is made.
    if (count < 3) {
      linkTwoMols(n, p.a, p.b, nullptr);
      if (settingOn("l_info")) {
        std::string an = atst(p.a);
        wrou(" Info> LINK %s <-> %s\n", an.c_str(), atst(p.b));
      }
    } else if (r.warn) {
      std::string ra = rest(p.a->re), rb = rest(p.b->re);
      std::string an = atst(p.a);
      wrwarn(" Warning> residues %s and %s have %d links. Skipping LINK  %s <-> %s.\n", ra.c_str(), rb.c_str(), count,
             an.c_str(), atst(p.b));
    }
  }
  freerepairmap(map);
  return 1;
}

void pdbAutoLinks(S_PDBRD& r, unsigned long long flags, bool linkRecords) {
  S_OB* ob = r.ob;
  int molecules = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) molecules++;
  // With PDB_MEMORY set the work below is done even for a single molecule or when the bond option
  // is given.
  if (!(flags & PDB_MEMORY) && (gecmop(cm_bond) || molecules < 2)) {
    clearMolLinks();
    return;
  }
  S_OB* current = sh->cuob;
  // moveMol is handed no object, so the object read is made the current one for the call and the
  // former one is put back right after it.
  sh->cuob = ob;
  // Bonds are searched for only when the file brought no LINK records to go by.
  moveMol(-1, nullptr, nullptr, MM_SEPARATE | (linkRecords ? 0ULL : MM_FIND_BONDS));
  sh->cuob = current;
  mergeHetMol(ob);
  countObject();
}
