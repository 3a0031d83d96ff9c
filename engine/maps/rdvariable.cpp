// read variable: each "va" line of the file names a variable by its name,
// residue number, insertion code, residue name and molecule, and gives its
// value. Lines are matched against the current object's residues in file
// order, each search starting at the residue of the previous match, so a
// file written for the object restores it in one pass.
#include "engine/maps/rdvariable.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/text/fileopen.h"  // vkuopen
#include "engine/objects/build/ictree.h"      // vkcoat
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"

namespace rdvariable {

const double kRadians = 0.017453292519943;

// One parsed variable line.
struct Line {
  char name[5];
  int number;
  char ins;
  char resName[5];
  std::string atom;
  std::string mol;
  double value;
};

// Parses a "va" line by its fixed field order; false when a field is
// missing (the line is then skipped rather than reusing older values).
bool parse(const char* text, Line* l) {
  if (std::strncmp(text, "va", 2) != 0 || !text[2]) return false;
  const char* from = text + 3;
  // The atom and molecule fields can be as long as the line: their
  // buffers are too.
  size_t n = std::strlen(from) + 1;
  std::vector<char> atom(n + 1, 0), mol(n + 1, 0);
  char format[128];
  std::snprintf(format, sizeof format, "%%4s %%*s %%%zus %%d%%c %%4s %%%zus %%*s %%*s %%*s %%lf", n, n);
  l->name[0] = l->resName[0] = 0;
  int got = std::sscanf(from, format, l->name, atom.data(), &l->number, &l->ins, l->resName, mol.data(), &l->value);
  if (got != 7) return false;
  l->atom = atom.data();
  l->mol = mol.data();
  return true;
}

// Whether a record's name field (up to n bytes, maybe unterminated)
// equals text.
bool same(const char* field, size_t n, const char* text) {
  size_t k = strnlen(field, n);
  return std::strlen(text) == k && std::strncmp(field, text, k) == 0;
}

bool hasRecords(const S_RE* re) {
  for (const S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
    if (a->vk) return true;
  return false;
}

// The residue after re in the object, across molecules.
S_RE* nextRes(S_RE* re) {
  if (re->next) return re->next;
  for (S_ML* ml = re->ml ? re->ml->next : nullptr; ml; ml = ml->next)
    if (ml->firstRes) return ml->firstRes;
  return nullptr;
}

S_RE* firstRes(S_OB* ob) {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    if (ml->firstRes) return ml->firstRes;
  return nullptr;
}

// The first residue with records from start on matching the line.
S_RE* findRes(S_RE* start, const Line& l, bool byMolecule) {
  // The writer prints a blank for a residue without insertion code.
  char ins = l.ins ? l.ins : ' ';
  for (S_RE* re = start; re; re = nextRes(re)) {
    if (re->number != l.number || (re->ins ? re->ins : ' ') != ins || !hasRecords(re)) continue;
    if (byMolecule && !(re->ml && same(re->ml->name, sizeof re->ml->name, l.mol.c_str()))) continue;
    return re;
  }
  return nullptr;
}

// Clears the loaded bit everywhere; the number of molecules with records.
int clearLoaded(S_OB* ob, unsigned loaded) {
  int molecules = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    bool met = false;
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
        if (!a->vk) continue;
        met = true;
        a->vk->tMask &= ~loaded;
        a->vk->aMask &= ~loaded;
        a->vk->bMask &= ~loaded;
      }
    molecules += met;
  }
  return molecules;
}

// A variable of the line's name, free and in the selection.
bool fits(const char* name, uint32_t mask, const Line& l, unsigned assignable) {
  return same(name, 5, l.name) && (mask & assignable) && (mask & 1u);
}

// Whether one of the atom's variables takes the line's value.
bool takes(const S_VK* v, const Line& l, unsigned assignable) {
  return fits(v->tName, v->tMask, l, assignable) || fits(v->aName, v->aMask, l, assignable) ||
         fits(v->bName, v->bMask, l, assignable);
}

// Whether the line's atom is in the residue and has a variable that takes
// the value: a residue may hold two variables of one name (the psi of the
// residue's N and of its O), and the atom tells them apart.
bool byAtom(const S_RE* re, const Line& l, unsigned assignable) {
  for (const S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
    if (a->vk && same(a->name, sizeof a->name, l.atom.c_str()) && takes(a->vk, l, assignable)) return true;
  return false;
}

// Sets the line's variables in the residue; the number set.
int assign(S_RE* re, const Line& l, unsigned assignable, unsigned loaded, bool warn) {
  int n = 0;
  bool renamed = !same(re->name, sizeof re->name, l.resName);
  bool onlyAtom = byAtom(re, l, assignable);
  for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
    S_VK* v = a->vk;
    if (!v || (onlyAtom && !same(a->name, sizeof a->name, l.atom.c_str()))) continue;
    const char* format = nullptr;  // the warning of the kind set
    if (fits(v->tName, v->tMask, l, assignable)) {
      v->torsion = l.value * kRadians;
      v->tMask |= loaded;
      format = " Warning> [284] %s of %s%d was assigned to %s of %s%d.\n";
    } else if (fits(v->aName, v->aMask, l, assignable)) {
      v->angle = l.value * kRadians;
      v->aMask |= loaded;
      format = " Warning> [285] %s of %s%d was assigned to %s of %s%d.\n";
    } else if (fits(v->bName, v->bMask, l, assignable)) {
      v->bond = l.value;
      v->bMask |= loaded;
      format = " Warning> [286] %s of %s%d was assigned to %s of %s%d.\n";
    } else {
      continue;
    }
    n++;
    if (renamed && warn) {
      char rn[6] = {0};
      std::memcpy(rn, re->name, sizeof re->name);
      wrwarn(format, l.name, l.resName, l.number, l.name, rn, static_cast<int>(re->number));
    }
  }
  return n;
}

// The slot of the command's variable selection, 0 when none is given.
int selectionSlot() {
  S_CMWD* w = gecmar(WD_VSELCONST);
  if (!w) w = gecmar(WD_VSELECTION);
  return w ? static_cast<int>(w->code) & 31 : 0;
}

}  // namespace rdvariable

int rdVariable() {
  namespace rv = rdvariable;
  if (vknoob()) return 0;
  S_OB* ob = sh->cuob;
  const char* file = gecmst(ob->name[0] ? ob->name : "def");
  unsigned assignable = 1u << rv::selectionSlot();
  if (!vkuopen(0, file, nullptr, ".var", nullptr, "variable file")) return 0;
  unsigned loaded = sh->vaslva ? 1u << (sh->vaslva[0].slot & 31) : 0u;
  bool byMolecule = rv::clearLoaded(ob, loaded) > 1;
  bool warn = settingOn("l_warn");
  int n = 0;
  S_RE* from = rv::firstRes(ob);
  rv::Line l;
  for (char* text; (text = bgets()) != nullptr;) {
    if (!rv::parse(text, &l)) continue;
    S_RE* re = rv::findRes(from, l, byMolecule);
    if (!re) continue;
    from = re;
    n += rv::assign(re, l, assignable, loaded, warn);
  }
  vkcoat();
  if (sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
  return bclose(0, " Info> %d variables loaded from %s", n, file);
}
