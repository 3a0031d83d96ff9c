// The object writer: one molecular object as a big-endian binary record
// (version 59) with its symmetry, molecules, residues, atoms, internal
// coordinates and the optional sections (sites among them) its feature mask
// selects; and object_from_bin, which reads one record from a byte range
// through the project file's object reader.
#include <cmath>    // for std::isnan
#include <cstdio>   // for snprintf
#include <cstring>  // for strnlen, memcpy
#include <unordered_map>
#include <vector>

#include "base/values/kivstring.h"
#include "base/io/ubinstream.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/projectfile/bincursor.h"
#include "engine/projectfile/rdobject.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/undo.h"  // saveAtomColors
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

namespace {

const int kMagic = 77899;
const unsigned char kVersion = 59;

// The written set of one object and the indices the record uses.
struct WrittenSet {
  bool full = false;
  bool trace = false;
  std::vector<const S_AT*> atoms;     // atom section order
  std::vector<const S_RE*> residues;  // residue section order
  std::vector<const S_ML*> mols;
  std::unordered_map<const S_AT*, int> atomIndex;
  std::unordered_map<const S_RE*, int> resIndex;
  std::unordered_map<const S_ML*, int> molIndex;
  std::unordered_map<const S_RE*, std::vector<const S_AT*>> resAtoms;

  int indexOf(const S_AT* at) const {
    auto it = atomIndex.find(at);
    return it == atomIndex.end() ? -1 : it->second;
  }
};

const S_AT* firstAtomOf(const S_OB* ob) {
  if (!ob->firstMol || !ob->firstMol->firstRes) return nullptr;
  return ob->firstMol->firstRes->firstAtom;
}

bool isCa(const S_AT* at) { return std::strncmp(at->name, "ca", 4) == 0; }

// Chooses the atoms (IC chain of a full object, selected atoms of a
// Cartesian one, one per residue for a CA trace) and numbers everything.
void collect(const S_OB* ob, WrittenSet& w) {
  w.full = ob->type == 0;
  std::vector<const S_AT*> chosen;
  if (w.full) {
    for (const S_AT* at = firstAtomOf(ob); at && at->vk; at = at->vk->chainNext) {
      if (w.atomIndex.count(at)) break;  // a looped chain ends here
      w.atomIndex[at] = 0;
      chosen.push_back(at);
    }
  } else {
    bool allCa = true;
    for (const S_AT* at = firstAtomOf(ob); at; at = at->next) {
      if (!(at->selMask & 1)) continue;
      chosen.push_back(at);
      if (!isCa(at)) allCa = false;
    }
    w.trace = allCa && !chosen.empty();
    if (w.trace) {
      std::vector<const S_AT*> one;
      std::unordered_map<const S_RE*, bool> seen;
      for (const S_AT* at : chosen) {
        if (seen[at->re]) continue;
        seen[at->re] = true;
        one.push_back(at);
      }
      chosen.swap(one);
    }
  }
  w.atomIndex.clear();
  for (const S_AT* at : chosen) {
    w.atomIndex[at] = static_cast<int>(w.atoms.size());
    w.atoms.push_back(at);
    w.resAtoms[at->re].push_back(at);
  }
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    bool any = false;
    for (const S_RE* re = ml->firstRes; re; re = re->next) {
      if (!w.resAtoms.count(re)) continue;
      w.resIndex[re] = static_cast<int>(w.residues.size());
      w.residues.push_back(re);
      any = true;
    }
    if (!any) continue;
    w.molIndex[ml] = static_cast<int>(w.mols.size());
    w.mols.push_back(ml);
  }
}

size_t markPLength(const S_ML* ml) { return strnlen(ml->markP, sizeof ml->markP); }

// Whether some written molecule (with selection bit 0 when selected is set)
// has sites.
bool anySites(const WrittenSet& w, bool selected) {
  for (const S_ML* ml : w.mols) {
    if (ml->sites && (!selected || ml->selMask & 1)) return true;
  }
  return false;
}

// Some written atom or residue has a display word.
bool anyDisplay(const WrittenSet& w) {
  for (const S_AT* at : w.atoms)
    for (uint32_t v : at->dsw)
      if (v) return true;
  for (const S_RE* re : w.residues)
    for (uint32_t v : re->dsw)
      if (v) return true;
  return false;
}

// The crystal frame of a PDB entry beyond group, number and cell: ORIGX,
// SCALE, Z, the settings position, MTRIX and TVECT.
bool hasCrystalFrame(const S_SY* sy) {
  if (!sy) return false;
  if (sy->origx || sy->scale || sy->z || sy->setting || sy->lastMtrix || sy->lastTvect) return true;
  static const S_SY zero{};
  return std::memcmp(sy->mtrix, zero.mtrix, sizeof zero.mtrix) || std::memcmp(sy->tvect, zero.tvect, sizeof zero.tvect) ||
         std::memcmp(sy->mtrixGiven, zero.mtrixGiven, sizeof zero.mtrixGiven) ||
         std::memcmp(sy->origxRows, zero.origxRows, sizeof zero.origxRows) ||
         std::memcmp(sy->scaleRows, zero.scaleRows, sizeof zero.scaleRows);
}

// The object extension block carries additions after the text and the
// flags word: the file the object was read from and the crystal frame.
bool hasExtension(const S_OB* ob) {
  return ob->extText || ob->flags || ob->sourceFile[0] || hasCrystalFrame(ob->symmetry);
}

// The feature mask from the request and the object.
unsigned int featureMask(const S_OB* ob, unsigned int request, long options,
                         const WrittenSet& w) {
  unsigned int mask;
  bool sites = anySites(w, false);
  if (request & 1) {
    mask = 0x7FDD;
  } else if (request & 2) {
    mask = 0x7D00;
    sites = anySites(w, true);
    if (sites) mask |= 0x80;
    bool occ = false, bfac = false, charge = false;
    for (const S_AT* at : w.atoms) {
      occ = occ || at->occ != 1.0f;
      bfac = bfac || at->bfac != 20.0f;
      charge = charge || at->charge != 0.0f;
    }
    if (occ) mask |= 0x4;
    if (bfac) mask |= 0x8;
    if (charge) mask |= 0x10;
    if (anyDisplay(w)) mask |= 0x40;
  } else {
    mask = 0x7D00;
    if (request & 0x4) mask |= 0x1;
    if (request & 0x8) mask |= 0x4;
    if (request & 0x10) mask |= 0x8;
    if (request & 0x20) mask |= 0x10;
    if (request & 0x40) mask |= 0x40;
    if (request & 0x80) mask |= 0x80;
  }
  mask &= ~(0x2u | 0x200u | 0x800u);
  if (!sites) mask &= ~0x80u;
  if ((mask & 0x40) && (mask & 0x80)) mask |= 0x200;
  for (const S_ML* ml : w.mols) {
    if (ml->ownTypes) mask |= 0x2;
    if (markPLength(ml) > 0) mask |= 0x800;
  }
  if (hasExtension(ob)) mask |= 0x8000;
  if (ob->storedStack) mask |= 0x20000;
  if (options & static_cast<long>(KF_selection)) mask |= 0x40000;
  if (w.full) mask |= 0x80000 | 0x100000 | 0x400000;
  mask |= 0x10000 | 0x200000 | 0x800000 | 0x1000000 | 0x4000000;
  if (ob->preview && ob->preview->length() > 0) mask |= 0x2000000;
  if (w.full) {
    for (const S_AT* at : w.atoms) {
      if (at->vk->c2ty) {
        mask |= 0x8000000;
        break;
      }
    }
  }
  return mask;
}

// Appends big-endian values; the first failure sticks.
struct Out {
  OBinStream* s;
  bool ok = true;
  void i1(int v) { ok = ok && s->write1(static_cast<unsigned char>(v)); }
  void i2(int v) { ok = ok && s->write2BE(static_cast<short>(v)); }
  void i4(int v) { ok = ok && s->write4BE(v); }
  void f4(float v) { ok = ok && s->write4BE(v); }
  void f8(double v) { ok = ok && s->write8BE(v); }
  void raw(const char* p, int n) { ok = ok && s->writeBytes(n, p); }
  void text(const char* t) { ok = ok && s->writeCStringVek(t ? t : ""); }
  void textN(const char* t, size_t n) {
    ok = ok && s->writeStringVek(KivString(t, static_cast<int>(n)));
  }
};

void writeMolecule(Out& o, const S_ML* ml, unsigned int mask) {
  o.i1(ml->selMask & 0xff);
  o.i1(0);
  o.i1(ml->chain);
  o.textN(ml->name, strnlen(ml->name, sizeof ml->name));
  size_t p = markPLength(ml);
  if (mask & 0x800) {
    o.i1(p > 0);
    if (p > 0) o.textN(ml->markP, p < 11 ? p : 11);
  }
  // The names of the linked sequence and alignment, resolved again by the
  // reader (an empty name links to none).
  if (mask & 0x2000) {
    bool linked = ml->seq || ml->ali;
    o.i1(linked);
    if (linked) {
      o.text(ml->seq ? ml->seq->name : "");
      o.text(ml->ali ? ml->ali->name : "");
    }
  }
  if (mask & 0x4000) {
    int f = 0x2 | (p > 11 ? 0x8 : 0);
    o.i1(f);
    o.i4(4);
    o.i4(static_cast<int>(ml->flags));
    if (f & 0x8) {
      o.i4(static_cast<int>(p) + 5);
      o.textN(ml->markP, p);
    }
  }
  if (mask & 0x2) {
    int n = 0;
    for (const S_RETY* t = ml->ownTypes; t; t = t->next) n++;
    o.i4(n);
    for (const S_RETY* t = ml->ownTypes; t; t = t->next) {
      o.i1(t->code);
      o.textN(t->name, strnlen(t->name, sizeof t->name));
      o.text(t->description);
      o.i1(t->classIndex);
      o.f4(t->referenceArea);
      o.f4(0.0f);
      o.i1(0);
    }
  }
}

void writeResidue(Out& o, const S_RE* re, const WrittenSet& w) {
  const std::vector<const S_AT*>& own = w.resAtoms.at(re);
  o.i4(w.molIndex.at(re->ml));
  int label = w.indexOf(re->labelAtom);
  if (!w.full && label < 0) label = w.indexOf(own.front());
  o.i4(label);
  o.i2(re->number);
  o.i1(re->selMask & 0xff);
  o.i1(re->ins);
  o.i1(0);  // D marker: not held by this residue record
  o.i1(re->ss);
  int marks = re->marks & 0xF;
  if (marks & 0x8) marks |= 0xF0;
  o.i1(marks);
  o.raw(re->name, 4);
  if (w.full) {
    o.i4(static_cast<int>(own.size()));
    return;
  }
  if (w.trace) {
    o.i4(1);
    o.i4(0);
    return;
  }
  int bonds = 0;
  for (const S_AT* at : own) {
    for (S_AT** nb = at->nb; nb && *nb; nb++) bonds += w.atomIndex.count(*nb) ? 1 : 0;
  }
  o.i4(static_cast<int>(own.size()));
  o.i4(bonds);
  if (bonds == 0) return;
  for (const S_AT* at : own) {
    for (S_AT** nb = at->nb; nb && *nb; nb++) {
      if (w.atomIndex.count(*nb)) o.i4(w.indexOf(*nb));
    }
    o.i4(-1);
  }
}

void writeAtomVk(Out& o, const S_VK* vk, const WrittenSet& w) {
  o.i4(w.indexOf(vk->parent));
  o.i4(w.indexOf(vk->auxLink));
  int n = 0;
  for (S_AT** c = vk->c2; c && *c; c++) n++;
  o.i4(n);
  for (S_AT** c = vk->c2; c && *c; c++) o.i4(w.indexOf(*c));
  o.i4(vk->flagWord);
  o.f8(vk->torsion);
  o.f8(vk->angle);
  o.f8(vk->bond);
  o.i1(vk->tNum & 0xff);
  o.i1(vk->aNum & 0xff);
  o.i1(vk->bNum & 0xff);
  o.i1(vk->tMask & 0xff);
  o.i1(vk->aMask & 0xff);
  o.i1(vk->bMask & 0xff);
  o.i1(vk->tKind);
  o.raw(vk->tName, 4);
  o.raw(vk->aName, 4);
  o.raw(vk->bName, 4);
}

void writeAtom(Out& o, const S_AT* at, int index, const WrittenSet& w) {
  int code = at->code && sh->atomCodes ? static_cast<int>(at->code - sh->atomCodes) : 0;
  o.i4(code);
  int next;
  if (w.full) next = w.indexOf(at->vk ? at->vk->chainNext : nullptr);
  else next = index + 1 < static_cast<int>(w.atoms.size()) ? index + 1 : -1;
  o.i4(next);
  o.i4(w.resIndex.at(at->re));
  o.f8(at->x);
  o.f8(at->y);
  o.f8(at->z);
  o.raw(at->name, 4);
  o.i1(at->selMask & 0xff);
  o.i1(at->fcharge12);
  o.i1(at->altLoc);
  o.i4(static_cast<int>(at->bondCodes));
  if (w.full && at->vk) writeAtomVk(o, at->vk, w);
}

void writeSite(Out& o, const S_SWFT* site, bool display) {
  KivString text(site->de ? site->de : "");
  if (site->atom[0]) {
    text += " atom=";
    text += KivString(site->atom, static_cast<int>(strnlen(site->atom, sizeof site->atom)));
  }
  if (text.length() == 0) o.i4(0);
  else o.ok = o.ok && o.s->writeStringVek(text);
  o.i4(site->from);
  o.i4(site->to);
  char key[8] = {0};
  std::memcpy(key, site->key, strnlen(site->key, sizeof key));
  o.raw(key, 8);
  o.i1(site->flags);
  o.i1(site->kind);
  o.i1(site->ftclass);
  if (sitePoints(site) > 2) o.i4(site->pos3);
  if (sitePoints(site) > 3) o.i4(site->pos4);
  if (display) {
    for (int p = 1; p < DS_WORDS; p++) o.i1((site->dsw[p] >> 16) & 0xff);
    o.i1(site->color);
    for (int k = 0; k < 9; k++) o.f4(0.0f);  // display values this model does not hold
  }
}

// Molecule index and site list per written molecule with sites, -1 between
// two lists, -2 at the end; sites without flags are not written.
void writeSites(Out& o, const WrittenSet& w, bool display) {
  bool first = true;
  for (const S_ML* ml : w.mols) {
    if (!ml->sites) continue;
    if (!first) o.i4(-1);
    first = false;
    o.i4(w.molIndex.at(ml));
    for (const S_SWFT* site = ml->sites; site; site = site->next) {
      if (site->ftclass) writeSite(o, site, display);
    }
  }
  o.i4(-2);
}

// The display section: the plane set written (the planes shown or written
// to, never plane 0, the working word), the current plane, the counts, the
// plane names, then per atom its words of those planes (the atom bits) and
// its 11 colour bytes, per residue its residue bits of planes 1 to 7 and 5
// bytes (4 reserved, then the insertion code).
void writeDisplay(Out& o, const WrittenSet& w, unsigned char planes) {
  const GF_WINDOW_DATA_EXT* g = sh->ext;
  o.i1(planes);
  o.i1(g ? g->gfPlane : 1);
  o.i1(DS_WORDS);
  o.i1(21);
  o.i1(5);
  o.i1(11);
  for (int p = 1; p < DS_WORDS; p++) o.text(g ? g->gfPlaneName[p] : nullptr);
  for (const S_AT* at : w.atoms) {
    for (int p = 1; p < DS_WORDS; p++)
      if (planes >> p & 1) o.i4(static_cast<int>(at->dsw[p] & 0x7fff));
    unsigned char b[UNDO_ATOM_COLORS + 1];
    saveAtomColors(at, b);
    b[UNDO_ATOM_COLORS] = at->angleLabelColor;
    o.raw(reinterpret_cast<const char*>(b), static_cast<int>(sizeof b));
  }
  for (const S_RE* re : w.residues) {
    for (int p = 1; p < DS_WORDS; p++) o.i1((re->dsw[p] >> 16) & 0xf);
    for (int k = 0; k < 4; k++) o.i1(0);
    o.i1(re->ins);
  }
}

// The planes the display section carries.
unsigned char writtenPlanes() {
  const GF_WINDOW_DATA_EXT* g = sh->ext;
  return static_cast<unsigned char>(((g ? g->gfPlanesOn | g->gfPlanesUsed : 0) | 2) & 0xfe);
}

bool hasTether(const S_VK* vk) {
  for (float v : vk->tetherPoint) {
    if (v != 0.0f || std::isnan(v)) return true;
  }
  return false;
}

void writeOptional(Out& o, const S_OB* ob, unsigned int mask, const WrittenSet& w) {
  if (mask & 0x4) for (const S_AT* at : w.atoms) o.f4(at->occ);
  if (mask & 0x8) for (const S_AT* at : w.atoms) o.f4(at->bfac);
  if (mask & 0x10) for (const S_AT* at : w.atoms) o.f4(at->charge);
  if (mask & 0x40) writeDisplay(o, w, writtenPlanes());
  if (mask & 0x80) writeSites(o, w, (mask & 0x200) != 0);
  if (mask & 0x100) {
    for (const S_RE* re : w.residues) for (int16_t v : re->values) o.i2(v);
  }
  if (mask & 0x400) {
    for (float v : ob->props) o.f4(v);
    o.f4(static_cast<float>(ob->intProp));
    for (const S_ML* ml : w.mols) {
      for (float v : ml->props) o.f4(v);
      for (const S_RE* re : w.residues) {
        if (re->ml != ml) continue;
        o.f4(re->uVal);
        o.f4(re->vVal);
        o.f4(re->wVal);
      }
    }
    for (const S_AT* at : w.atoms) {
      o.i2(static_cast<int>(at->stereo & 0xffff));
      o.f4(at->uVal);
    }
  }
  // The shell's shown planes.
  if (mask & 0x40) o.i1(sh->ext ? sh->ext->gfPlanesOn : 3);
  if (mask & 0x20000) {
    S_COMPRESSED_AK* st = ob->storedStack;
    packStoredStack(st);
    int n = st->bytes && st->size > 0 ? st->size : 0;
    o.i4(n);
    if (n > 0) o.raw(st->bytes, n);
  }
  if (mask & 0x40000) for (const S_AT* at : w.atoms) o.i4(static_cast<int>(at->selMask));
  if (mask & 0x80000) {
    for (const S_AT* at : w.atoms) {
      o.i2(at->vk->tNum);
      o.i2(at->vk->aNum);
      o.i2(at->vk->bNum);
    }
  }
  // Equal-variable groups are kept by the modelling layer's own record;
  // this model holds none to write.
  if (mask & 0x100000) o.i4(0);
  if (mask & 0x200000) {
    int n = 0;
    for (const S_AT* at : w.atoms) n += at->extra ? 1 : 0;
    o.i4(n);
    for (size_t i = 0; i < w.atoms.size() && o.ok; i++) {
      if (!w.atoms[i]->extra) continue;
      o.i4(static_cast<int>(i));
      o.ok = o.ok && w.atoms[i]->extra->writeBinary(o.s);
    }
  }
  if (mask & 0x400000) {
    int n = 0;
    for (const S_AT* at : w.atoms) n += hasTether(at->vk) ? 1 : 0;
    o.i4(n);
    for (size_t i = 0; i < w.atoms.size(); i++) {
      const S_VK* vk = w.atoms[i]->vk;
      if (!hasTether(vk)) continue;
      o.i4(static_cast<int>(i));
      for (float v : vk->tetherPoint) o.f4(v);
    }
  }
  if (mask & 0x800000) {
    for (const S_RE* re : w.residues) {
      o.i1(re->ribbonColor);
      o.i1(re->baseColor);
      o.i1(re->resLabelColor);
      o.i1(0);
    }
  }
  if (mask & 0x1000000) o.i4(0);
  if (mask & 0x2000000) {
    o.i4(ob->preview->length());
    o.raw(ob->preview->c_str(), ob->preview->length());
  }
  if (mask & 0x4000000) {
    int n = 0;
    for (const S_RE* re : w.residues) n += re->extra ? 1 : 0;
    o.i4(n);
    for (size_t i = 0; i < w.residues.size() && o.ok; i++) {
      if (!w.residues[i]->extra) continue;
      o.i4(static_cast<int>(i));
      o.ok = o.ok && w.residues[i]->extra->writeBinary(o.s);
    }
    n = 0;
    for (const S_ML* ml : w.mols) n += ml->extra ? 1 : 0;
    o.i4(n);
    for (size_t i = 0; i < w.mols.size() && o.ok; i++) {
      if (!w.mols[i]->extra) continue;
      o.i4(static_cast<int>(i));
      o.ok = o.ok && w.mols[i]->extra->writeBinary(o.s);
    }
    o.i4(ob->extra ? 1 : 0);
    if (ob->extra) o.ok = o.ok && ob->extra->writeBinary(o.s);
  }
  // The bond-stretching type bytes of the extra bonds, for the atoms that
  // have any; the last section, so earlier readers pass over it.
  if (mask & 0x8000000) {
    int n = 0;
    for (const S_AT* at : w.atoms) n += at->vk->c2ty ? 1 : 0;
    o.i4(n);
    for (size_t i = 0; i < w.atoms.size(); i++) {
      if (!w.atoms[i]->vk->c2ty) continue;
      o.i4(static_cast<int>(i));
      o.i4(static_cast<int>(w.atoms[i]->vk->c2ty));
    }
  }
}

// Space group and cell when valid (else int32 0), then the biological units.
void writeSymmetry(Out& o, const S_SY* sy, unsigned int mask) {
  if (sy && sy->valid) {
    o.textN(sy->group, strnlen(sy->group, sizeof sy->group));
    o.i4(sy->number);
    for (float v : sy->cell) o.f4(v);
  } else {
    o.i4(0);
  }
  if (!(mask & 0x1000)) return;
  const S_BIOSY* bio = sy ? sy->bio : nullptr;
  o.i1(bio ? 1 : 0);
  if (!bio) return;
  o.i4(bio->nUnits);
  o.i4(bio->nMatrices);
  for (int i = 0; i < bio->nUnits; i++) o.text(bio->units[i]);
  for (int i = 0; i < bio->nUnits; i++) o.i4(bio->values[i]);
  for (int i = 0; i < 12 * bio->nMatrices; i++) o.f8(bio->matrices[i]);
}

// The crystal frame item: the ORIGX and SCALE marks, Z, the settings
// position, both row blocks, the last MTRIX and TVECT serials, then the
// MTRIX serials up to the last one that holds anything (given mark and
// rows) and the eight TVECT vectors.
void writeCrystalFrame(Out& o, const S_SY* sy) {
  o.i1((sy->origx ? 1 : 0) | (sy->scale ? 2 : 0));
  o.i4(sy->z);
  o.i4(sy->setting);
  for (const auto& row : sy->origxRows) for (double v : row) o.f8(v);
  for (const auto& row : sy->scaleRows) for (double v : row) o.f8(v);
  o.i2(sy->lastMtrix);
  o.i2(sy->lastTvect);
  static const double zero[3][4] = {};
  int m = 0;
  for (int i = 0; i < 64; i++)
    if (sy->mtrixGiven[i] || std::memcmp(sy->mtrix[i], zero, sizeof zero)) m = i + 1;
  o.i4(m);
  for (int i = 0; i < m; i++) {
    o.i1(sy->mtrixGiven[i]);
    for (const auto& row : sy->mtrix[i]) for (double v : row) o.f8(v);
  }
  for (const auto& t : sy->tvect) for (double v : t) o.f8(v);
}

// The object extension block: its size, the text and the flags word, then
// the additions as items (int32 tag, int32 size, the bytes), which a
// reader that does not know them steps over with the block.
void writeExtension(Out& o, const S_OB* ob) {
  OBinStream tail;
  Out t{&tail};
  if (ob->sourceFile[0]) {
    OBinStream item;
    Out i{&item};
    i.textN(ob->sourceFile, strnlen(ob->sourceFile, sizeof ob->sourceFile));
    t.i4(OB_EXT_SOURCE);
    t.i4(static_cast<int>(item.length()));
    t.raw(item.c_str(), static_cast<int>(item.length()));
    t.ok = t.ok && i.ok;
  }
  if (hasCrystalFrame(ob->symmetry)) {
    OBinStream item;
    Out i{&item};
    writeCrystalFrame(i, ob->symmetry);
    t.i4(OB_EXT_CRYSTAL);
    t.i4(static_cast<int>(item.length()));
    t.raw(item.c_str(), static_cast<int>(item.length()));
    t.ok = t.ok && i.ok;
  }
  size_t n = ob->extText ? std::strlen(ob->extText) : 0;
  o.i4(static_cast<int>(n) + 9 + static_cast<int>(tail.length()));
  o.text(ob->extText);
  o.i4(static_cast<int>(ob->flags));
  o.raw(tail.c_str(), static_cast<int>(tail.length()));
  o.ok = o.ok && t.ok;
}

void printSaved(unsigned int mask) {
  static const struct {
    unsigned int bit;
    const char* item;
  } items[] = {{0x4, "occupancy"},  {0x8, "bfactor"},
               {0x10, "charge"},    {0x40, "graphical masks and planes"},
               {0x80, "sites"},     {0x400, "properties"},
               {0x40000, "selection masks"}, {0x80000, "toty toap tobl masks"}};
  KivString line;
  for (const auto& entry : items) {
    if (!(mask & entry.bit)) continue;
    line += line.length() == 0 ? " Info>" : ",";
    line += entry.item;
  }
  if (line.length() == 0) return;
  wrou("%s : optional data were saved\n", line.c_str());
}

void describe(const S_OB* ob, const WrittenSet& w, KivString* out) {
  char buffer[256];
  int nMol = static_cast<int>(w.mols.size());
  snprintf(buffer, sizeof buffer, "object `%s' of %d molecule%s, %d residues and %d atoms%s",
           ob->name, nMol, nMol == 1 ? "" : "s", static_cast<int>(w.residues.size()),
           static_cast<int>(w.atoms.size()), w.full ? "" : " (stripped)");
  *out = KivString(buffer);
}

}  // namespace

bool VekMolob::writeBinary(OBinStream* s, const S_OB_* ob, int compatibility,
                           unsigned int features, long options, KivString* description) {
  (void)compatibility;  // level 4's older display layout is not written: the current one is
  if (!s) return false;
  Out o{s};
  long start = static_cast<long>(s->length());
  if (!ob) {
    o.i4(kMagic);
    o.i1(kVersion);
    o.i4(9);
    return o.ok;
  }
  WrittenSet w;
  collect(ob, w);
  if (w.atoms.empty()) {
    wrer("[2836] no atoms in selected object");
    return false;
  }
  unsigned int mask = featureMask(ob, features, options, w);
  if (settingOn("l_bug")) {
    wrou(" debug> object length in file=%d, MNGFTY=%d, obMask=%d\n",
         static_cast<int>(100 + 120 * w.atoms.size() + 40 * w.residues.size()), 21,
         static_cast<int>(mask));
  }
  o.i4(kMagic);
  o.i1(kVersion);
  o.i4(0);
  o.i1(4);
  for (int i = 0; i < 4; i++) o.i1((mask >> (8 * i)) & 0xff);
  o.i1(w.full ? 0 : ob->type);
  o.f4(ob->resolution);
  o.text(ob->remark);
  o.textN(ob->name, strnlen(ob->name, sizeof ob->name));
  o.textN(ob->origName, strnlen(ob->origName, sizeof ob->origName));
  writeSymmetry(o, ob->symmetry, mask);
  if (mask & 0x8000) writeExtension(o, ob);
  if (mask & 0x10000) {
    o.i4(static_cast<int>(w.mols.size()));
    for (const S_ML* ml : w.mols) o.i1(ml->type);
  }
  o.i4(static_cast<int>(w.mols.size()));
  o.i4(static_cast<int>(w.residues.size()));
  o.i4(static_cast<int>(w.atoms.size()));
  for (const S_ML* ml : w.mols) writeMolecule(o, ml, mask);
  for (const S_RE* re : w.residues) writeResidue(o, re, w);
  for (size_t i = 0; i < w.atoms.size(); i++) writeAtom(o, w.atoms[i], static_cast<int>(i), w);
  writeOptional(o, ob, mask, w);
  if (!o.ok) return false;
  if (description) describe(ob, w, description);
  long length = static_cast<long>(s->length()) - start;
  if (!s->modify4BE(start + 5, static_cast<unsigned int>(length))) return false;
  if (options & static_cast<long>(KF_info)) printSaved(mask);
  return true;
}

namespace {
using In = BinCursor;
}  // namespace

S_OB* object_from_bin(int n, const char* p, int* consumed, int* mask, long options,
                      bool* read) {
  if (consumed) *consumed = 0;
  if (n <= 8 || !p || !sh) return nullptr;
  In head{reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(p) + n};
  int magic = head.i4();
  int version = head.u1();
  int length = head.i4();
  if (magic == VEK_OBJECT_MAGIC && version == VEK_OBJECT_VERSION && length == 9) {
    if (read) *read = true;
    if (consumed) *consumed = 9;
    return nullptr;
  }
  if (magic != VEK_OBJECT_MAGIC && (magic < 77877 || magic > 77880)) {
    wrer("[2395] this file is not an VEK (or stripped) object. What is that? (%d bytes left, "
         "magic=0x%x)", n, static_cast<unsigned int>(magic));
    return nullptr;
  }
  char* savedBase = sh->gbfibf;
  long long savedSize = sh->gbfiln;
  sh->gbfibf = const_cast<char*>(p) + 4;
  sh->gbfiln = n - 4;
  sh->gbfipo = sh->gbfibf;
  S_OB* ob = NEW0(S_OB);
  int counts[4] = {magic, 0, 0, 0};
  bool ok = false;
  if (!ob) {
    wrer("[3605] can not create object");
  } else {
    ok = rdObjectZZ(ob, counts, nullptr, nullptr, nullptr, mask,
                    static_cast<unsigned long long>(options)) == 1;
    if (!ok) free(ob);
  }
  if (consumed && sh->gbfipo) *consumed = static_cast<int>(sh->gbfipo - p);
  sh->gbfibf = savedBase;
  sh->gbfiln = savedSize;
  sh->gbfipo = nullptr;
  if (read && ok) *read = true;
  return ok ? ob : nullptr;
}
