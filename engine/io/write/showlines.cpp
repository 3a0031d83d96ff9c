// The lines of the object tree: object summaries, molecule, residue and
// atom lines, the segment listing, and the atom-name order within a
// residue that the PDB writer sorts by.
#include "engine/io/write/showlines.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/objects/build/objnames.h"  // atst, mlst, rest
#include "engine/objects/build/reslib.h"   // qfm2st
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"  // furety, S_RETY
#include "engine/shell/interp/cmwords.h"    // gecmsl
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/objloops.h"   // vknoob
#include "engine/shell/interp/vkshell.h"

namespace showlines {

enum { CLASS_HETATM = 1, CLASS_METAL = 10, CLASS_WATER = 11, CLASS_UNKNOWN = 13 };
// Molecule flag: its interactions with other flagged molecules are left out.
const uint32_t kEnergyFlag = 1u << 16;

const char* objectType(const S_OB* o) { return stobty_[o->type >= 0 && o->type < 11 ? o->type : 0]; }

// Molecules and residues of an object, waters (first residue "hoh") apart.
struct Counts {
  int molecules = 0, residues = 0, waters = 0;
};
Counts countObject(const S_OB* o) {
  Counts c;
  for (const S_ML* m = o->firstMol; m; m = m->next) {
    if (m->firstRes && std::strncmp(m->firstRes->name, "hoh", 3) == 0) {
      c.waters++;
      continue;
    }
    c.molecules++;
    for (const S_RE* r = m->firstRes; r; r = r->next) c.residues++;
  }
  return c;
}

char orBlank(char c) { return c ? c : ' '; }

bool heteroWithText(const S_RETY* t) {
  return t && (t->classIndex == CLASS_HETATM || t->classIndex == CLASS_METAL) && t->description &&
         t->description[0];
}

// The position key of the second to fourth characters of a name: position
// letters in Greek order (g counts as c, z as g), non-letters after them.
int greekKey(const char* name) {
  if (!name[0] || !name[1]) return 0;
  int c1 = static_cast<unsigned char>(name[1]);
  int c2 = static_cast<unsigned char>(name[2]);
  int c3 = c2 ? static_cast<unsigned char>(name[3]) : 0;
  if (c1 == 'g') c1 = 'c';
  else if (c1 == 'z') c1 = 'g';
  int key = c1 * 65536 + c2 * 256 + c3;
  if (!std::isalpha(c1)) key += 8388608;
  return key;
}

// Whether b follows a in the atom chain within a's residue.
bool follows(const S_AT* a, const S_AT* b) {
  for (const S_AT* p = a->next; p && p->re == a->re; p = p->next)
    if (p == b) return true;
  return false;
}

}  // namespace showlines

using namespace showlines;

int shObj(const S_OB* o) {
  if (!o) return 1;
  Counts c = countObject(o);
  wrou(" a_%.63s. %s [%.1fA] %d mols, %d res,", o->name, objectType(o), o->resolution, c.molecules, c.residues);
  if (c.waters) wrou(" %d waters", c.waters);
  if (o->remark && o->remark[0]) wrou(" # %s\n", o->remark);
  else wrou("\n");
  return 1;
}

int shObject(const S_OB* o) {
  if (!o) return 1;
  Counts c = countObject(o);
  wrou(" %3d  a_%.63s.  Type: %-8s  Mol: %-4d  Res: %-4d", o->number, o->name, objectType(o), c.molecules,
       c.residues);
  if (c.waters) wrou("  Wat: %-4d", c.waters);
  if (o->type == 1) wrou("  Resol: %-5.2f", o->resolution);
  wrou("%c %.47s", (o->flags & 4) ? 'C' : ' ', o->origName);
  if (o->sourceFile[0]) wrou(" '%s'", o->sourceFile);
  if (o == sh->cuob) wrou(" <*** the current object");
  wrou("\n");
  if (o->remark && o->remark[0]) wrou("%s\n", o->remark);
  return 1;
}

int shMolecule(const S_ML* m) {
  if (!m) return 1;
  if (m->type == 'W' && !settingOn("l_showWater")) return 1;
  const S_RE* first = m->firstRes;
  const S_RETY* t = first ? first->rety : nullptr;
  char chain = m->chain && m->chain != ' ' ? m->chain : '_';
  // Molecules keep no description text of their own.
  wrou(" %3d  %-12s %3d %-4s  %s  %c %c %s #%c%c %.11s %s %s\n", m->number, m->name, m->nRes,
       first ? first->name : "", m->ob ? m->ob->name : "", orBlank(m->type), chain, "",
       (m->selMask & (1u << 2)) ? 'C' : ' ', (m->flags & kEnergyFlag) ? 'T' : ' ', m->markP,
       heteroWithText(t) ? t->description : "", mlst(m));
  return 1;
}

int shResidue(S_RE* r) {
  if (!r) return 1;
  if (!r->rety) r->rety = furety(r->name);
  const S_RETY* t = r->rety;
  int klass = t ? t->classIndex : CLASS_UNKNOWN;
  if (klass < 0 || klass > CLASS_UNKNOWN) klass = CLASS_UNKNOWN;
  if (klass == CLASS_WATER && !settingOn("l_showWater")) return 1;
  double ratio = 1.0;
  if (t && t->referenceArea != 0) {
    float area = 0;
    for (const S_AT* a = r->firstAtom; a && a->re == r; a = a->next) area += a->area;
    r->area = area;
    ratio = area / t->referenceArea;
  }
  const char* typeText = heteroWithText(t) && std::strcmp(t->description, r->name) != 0 ? t->description : "";
  int ss = r->ss & 0x7f;
  const S_ML* m = r->ml;
  // Residues keep no D-form mark yet: the column stays blank.
  wrou(" %4d%c %-4s %c%-8s %c %c  %-12s %s %7.1f  %4.2f  %c %s %s\n", r->number, orBlank(r->ins), r->name, ' ',
       reso_[klass], t ? orBlank(t->code) : ' ', ss ? ss : '_', m ? m->name : "", m && m->ob ? m->ob->name : "",
       r->area, ratio, ratio < 0.25 ? '.' : '~', typeText, rest(r));
  return 1;
}

int shSegment() {
  if (vknoob()) return 0;
  // The selection argument is taken; molecules keep no segment lists yet.
  gecmsl(0);
  return 1;
}

int shAtom(const S_AT* a) {
  if (!a) return 1;
  const S_RE* r = a->re;
  const S_ML* m = r ? r->ml : nullptr;
  const S_OB* o = m ? m->ob : nullptr;
  const S_ATCD* code = a->code;
  // Only the line shows "U": the atom code is shared by every atom of it.
  const char* symbol = code && std::isalpha(static_cast<unsigned char>(code->element[0])) ? code->element : "U";
  int number = code && sh->atomCodes ? static_cast<int>(code - sh->atomCodes) : 0;
  wrou(" %-4s %4d%c %-4s %-6s %-6s %8.3f %8.3f %8.3f %6.2f %6.2f %2d%4d %c%-1s %d ", a->name, r ? r->number : 0,
       r ? orBlank(r->ins) : ' ', r ? r->name : "", m ? m->name : "", o ? o->name : "", a->x, a->y, a->z, a->occ,
       a->bfac, code ? code->mmffType : 0, number, std::toupper(static_cast<unsigned char>(symbol[0])), symbol + 1,
       static_cast<int>(a->stereo & 3));
  if (const S_VK* vk = a->vk) {
    double g = std::sqrt(vk->grad[0] * vk->grad[0] + vk->grad[1] * vk->grad[1] + vk->grad[2] * vk->grad[2]);
    wrou("%5.2f %-4s %6.1f %6.1f %4s ", vk->chargeCopy, qfm2st(a->fcharge12), g > 9999.9 ? 9999.9 : g, a->area,
         vk->auxLink ? vk->auxLink->name : "_");
  } else {
    wrou("%5.2f %-4s ", a->charge, qfm2st(a->fcharge12));
  }
  wrou("%s\n", atst(a));
  return 1;
}

int wtna(const char* name) {
  if (!name) return 0;
  if (!std::strcmp(name, "n")) return -255;
  if (!std::strcmp(name, "ca")) return -254;
  if (!std::strcmp(name, "c")) return -253;
  if (!std::strcmp(name, "o")) return -252;
  return greekKey(name);
}

int ceatna(const void* pa, const void* pb) {
  const S_AT* a = *static_cast<const S_AT* const*>(pa);
  const S_AT* b = *static_cast<const S_AT* const*>(pb);
  int d = wtna(a->name) - wtna(b->name);
  if (d || a == b) return d;
  if (follows(a, b)) return -1;
  if (follows(b, a)) return 1;
  return a < b ? -1 : 1;
}

int showMolecules() {
  wrou("-- i Molecule --- N_Res Object ---\n");
  for (S_OB* o = sh->firstObject; o; o = o->next)
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if (sh->pagerStop) return 1;
      if (!shMolecule(m)) return 0;
    }
  return 1;
}

int showResidues() {
  wrou("- Num  Res. Type ---- SS Molecule ---- Object - sf - sfRatio\n");
  for (S_OB* o = sh->firstObject; o; o = o->next)
    for (S_ML* m = o->firstMol; m; m = m->next)
      for (S_RE* r = m->firstRes; r; r = r->next) {
        if (sh->pagerStop) return 1;
        if (!shResidue(r)) return 0;
      }
  return 1;
}
