// Objects from chemical records. chemical_to_ob lays the chemical out as a
// Cartesian object of one residue (the layout of the Molfile reader's
// objects): atoms named by element and a running number per first letter,
// charges, chirality, display words, bonds with their aromatic marks, a
// wedge lift for flat records, then the split into molecules.
// buildObjectFromChemical converts such an object into an internal-
// coordinate object with hydrogens, MMFF94 types and charges, optionally
// in the atom order of the chemical's SMILES and minimised; build chemical
// runs it over a chemical array.
#include "chem/shell/chemobject.h"

#include <algorithm>  // for std::sort
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chem/fingerprints/ph4types.h"  // isPh4Element
#include "chem/model/chemdata.h"
#include "chem/model/elements.h"
#include "chem/shell/cartmin.h"                     // minimizeCartesian, unfixSaveAll
#include "chem/shell/smilestree.h"                  // setTreeOrderFromSmiles
#include "engine/forcefield/energy/mmfftypes.h"     // setMMFFtypes, setChargeMMFF
#include "engine/functions/objects/vekname.h"       // makeVekName
#include "engine/io/read/aromatic.h"                // aroma_plus
#include "engine/io/read/atomnames.h"               // pdb_atcd
#include "engine/io/read/rdobjskel.h"               // mkReadSkeleton, splitMolecules
#include "engine/objects/build/ictree.h"            // vkge
#include "engine/objects/build/mkhydrogens.h"       // mkHydrogens
#include "engine/objects/commands/randomize.h"      // randomizeAtoms
#include "engine/objects/model/convert.h"           // vkConvertObject_
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"           // furety, furetyad
#include "engine/objects/model/selslots.h"          // slcuob, zcslat, slotBit
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"          // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"               // S_VAPTAY
#include "engine/util/vkalloc.h"                    // msncpy
#include "tables/shell/pitem.h"                     // PT_MOL

namespace chemobject {

const char* const kSyntax = "\n    build chemical <chem_array> convert cartesian \n";
const char* const kTreeWarning = " Warning> cannot set tree order from smiles string. Using default\n";

// The chemistry's two chirality marks and the pharmacophore rows.
const uint32_t kChiralA = 0x40000u, kChiralB = 0x80000u;
const int kFirstPh4Code = 315, kLastPh4Code = 322;
// A wedge lifts its atoms this far out of the drawing plane.
const double kWedgeLift = 0.3;
// The shakes before the conversion and before the minimisation.
const double kShake = 0.01;

// The chemical's name with line ends as blanks, or its formula.
std::string chemicalName(ChemicalData* c) {
  std::string s = c->chemName().c_str();
  for (char& ch : s)
    if (ch == '\r') ch = ' ';
  return s;
}

// Running numbers of atom names per first character, and the one of the
// atoms without a letter symbol.
struct Namer {
  int perLetter[256] = {};
  int unlettered = 0;

  void name(int element, char out[5]) {
    const char* symbol = element > 0 && element < 183 ? Elements[element].symbol : "";
    const unsigned char first = static_cast<unsigned char>(symbol[0]);
    char text[24];
    if (!std::isalpha(first)) {
      std::snprintf(text, sizeof text, "x%d", ++unlettered);
      std::snprintf(out, 5, "%.4s", text);
      return;
    }
    char stem[3] = {static_cast<char>(std::tolower(first)), 0, 0};
    const unsigned char second = static_cast<unsigned char>(symbol[1]);
    if (std::isalpha(second)) {
      stem[0] = static_cast<char>(std::toupper(first));
      stem[1] = static_cast<char>(std::tolower(second));
    }
    const int n = ++perLetter[static_cast<unsigned char>(std::tolower(first))];
    std::snprintf(text, sizeof text, "%s%d", stem, n);
    // A name holds four characters: later serials keep their first digits.
    std::snprintf(out, 5, "%.4s", text);
  }
};

int codeIndex(const S_AT* a) { return a->code && sh->atomCodes ? static_cast<int>(a->code - sh->atomCodes) : -1; }

// The atom fields of chemical atom i.
void fillAtom(ChemicalData* c, int i, S_AT* a, Namer& namer) {
  const S_KIV_AT& k = c->atom(i);
  a->x = k.x, a->y = k.y, a->z = k.z;
  if (k.common.charge) a->fcharge12 = k.common.charge;
  namer.name(k.common.element, a->name);
  if (k.flags & kChiralA) a->stereo |= 1u;
  if (k.flags & kChiralB) a->stereo |= 2u;
  a->code = pdb_atcd(a->name);
  if (i < c->atomEx.size())
    for (int w = 0; w < 8; w++) a->dsw[w] = c->atomEx[i].words[w];
  const int code = codeIndex(a);
  if (code >= kFirstPh4Code && code <= kLastPh4Code) {
    const bool own = isPh4Element(k.common.element) && k.tolerance;
    a->bfac = own ? static_cast<float>(k.tolerance / 100.0) : 0.5f;
  }
}

// An engine bond code: the chemical's type, 4 more for an aromatic
// single or double bond (5, 6); aromatic bonds without a Kekule type
// stay aromatic.
int bondCode(const S_BO& b) {
  const int t = b.type;
  if ((b.flags & BO_AROMATIC) && (t == BT_SINGLE || t == BT_DOUBLE)) return t + 4;
  return t >= 0 && t <= BT_AROMATIC ? t : BT_SINGLE;
}

struct Bond {
  int lo, hi, code, stereo;
};

// The chemical's bonds with their atoms ordered; self bonds, bonds out of
// range and repeats left out.
std::vector<Bond> bondsOf(ChemicalData* c) {
  const int n = c->nAtoms();
  std::vector<Bond> out;
  std::vector<std::vector<int>> seen(static_cast<size_t>(n));
  for (int k = 0; k < c->nBonds(); k++) {
    const S_BO& b = c->bond(k);
    int i = b.atomA, j = b.atomB;
    if (i == j || i >= n || j >= n) continue;
    if (j < i) std::swap(i, j);
    bool repeat = false;
    for (int x : seen[static_cast<size_t>(i)]) repeat = repeat || x == j;
    if (repeat) continue;
    seen[static_cast<size_t>(i)].push_back(j);
    out.push_back({i, j, bondCode(b), b.stereo});
  }
  return out;
}

// Neighbour lists in atom order laid out in the skeleton's slot block, each
// bond code at its neighbour's place.
void layBonds(S_READSKEL& s, const std::vector<Bond>& bonds) {
  std::vector<std::vector<std::pair<int, int>>> nb(static_cast<size_t>(s.nat));
  for (const Bond& b : bonds) {
    nb[static_cast<size_t>(b.lo)].push_back({b.hi, b.code});
    nb[static_cast<size_t>(b.hi)].push_back({b.lo, b.code});
  }
  S_AT** put = s.bonds;
  for (int i = 0; i < s.nat; i++) {
    std::vector<std::pair<int, int>>& list = nb[static_cast<size_t>(i)];
    std::sort(list.begin(), list.end());
    S_AT* a = &s.atoms[i];
    a->nb = put;
    a->bondCodes = 0;
    for (size_t k = 0; k < list.size(); k++) {
      *put++ = &s.atoms[list[k].first];
      if (k < 8) a->bondCodes |= static_cast<uint32_t>(list[k].second & 15) << (4 * k);
    }
    *put++ = nullptr;
  }
  s.used = static_cast<int>(put - s.bonds);
}

// A flat record's wedges (stereo 1) and hashes (6) lift their atoms out of
// the plane; a lifted end atom with one neighbour that is lifted itself
// takes the whole offset instead, so that the centre stays in the plane.
void liftWedges(S_READSKEL& s, const std::vector<Bond>& bonds) {
  if (s.nat == 0) return;
  const double z0 = s.atoms[0].z;
  bool lifted = false;
  for (const Bond& b : bonds) {
    const double w = b.stereo == BS_WEDGE ? 1 : b.stereo == BS_HASH ? -1 : 0;
    if (w == 0) continue;
    s.atoms[b.lo].z -= kWedgeLift * w;
    s.atoms[b.hi].z += kWedgeLift * w;
    lifted = true;
  }
  if (!lifted) return;
  for (S_AT* a = &s.atoms[0]; a; a = a->next) {
    if (a->z == z0 || !a->nb || !a->nb[0] || a->nb[1]) continue;
    S_AT* n = a->nb[0];
    if (n->z == z0) continue;
    a->z -= n->z - z0;
    n->z = z0;
  }
}

// Types for the residues the split made, new ones described by the title.
void typeResidues(S_OB* ob) {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (furetyad(re) && re->rety && re->rety->entry == -1) {
        free(re->rety->description);
        re->rety->description = msncpy("", -1);
        std::snprintf(re->rety->name, sizeof re->rety->name, "%s", re->name);
      }
}

// A temporary selection slot over the whole current object, or 0 after
// the message.
int takeSlot() {
  if (sh->nAtomSelections + 3 >= sh->tmpAtomSlot) return wrer("too many a_selections");
  const int slot = sh->tmpAtomSlot--;
  slcuob(slot);
  return slot;
}

void dropSlot(int slot) {
  zcslat(slot);
  sh->tmpAtomSlot++;
}

// Shakes every atom of the object in selection bit 0.
int shake(S_OB* ob, double size) { return randomizeAtoms(size, 1u, ob); }

std::string objectName(ChemicalData* c, const char* name) {
  const std::string base = name ? std::string(name) : chemicalName(c);
  const char* made = makeVekName(base.c_str(), 64, MKNAME_VALID | MKNAME_OBJECT | MKNAME_UNIQUE);
  return made ? std::string(made) : std::string("m");
}

// The converted object's MMFF94 charges, and with cartesian its
// minimisation with every variable free; 0 after a failure.
int finishConverted(S_OB* ob, unsigned long long flags) {
  sh->cuob = ob;
  const int slot = takeSlot();
  if (!slot) return 0;
  setChargeMMFF(slot);
  dropSlot(slot);
  if (!(flags & KF_cartesian)) return 1;
  if (!shake(ob, kShake)) return 0;
  unfixSaveAll(ob);
  vkge();
  const int ok = minimizeCartesian(ob);
  sh->cuob = ob;
  fixRestoreAll(ob);
  vkge();
  return ok;
}

}  // namespace chemobject

S_OB* chemical_to_ob(ChemicalData* c, const char* name, unsigned long long flags) {
  using namespace chemobject;
  if (!c || c->nAtoms() <= 0) return nullptr;
  const std::string own = name ? std::string(name) : chemicalName(c);
  const std::vector<Bond> bonds = bondsOf(c);
  S_READSKEL s;
  if (!mkReadSkeleton(&s, own.c_str(), "", nullptr, c->nAtoms(), static_cast<int>(bonds.size()))) return nullptr;
  std::snprintf(s.ml->name, sizeof s.ml->name, "m");
  std::snprintf(s.re->name, sizeof s.re->name, "res");
  s.re->rety = furety(s.re->name);
  Namer namer;
  for (int i = 0; i < s.nat; i++) fillAtom(c, i, &s.atoms[i], namer);
  layBonds(s, bonds);
  if (c->dim() == 2) liftWedges(s, bonds);
  S_OB* ob = s.ob;
  ob->selMask |= 1u;
  if (!splitMolecules(ob, 0)) return nullptr;
  typeResidues(ob);
  sh->cuob = ob;
  if (flags & KF_hydrogen) mkHydrogens(ob, 0, nullptr, -1, 0);
  if (flags & (KF_type | KF_charge)) setMMFFtypes(ob, nullptr, 0);
  if (flags & KF_charge) setChargeMMFF(0);
  if (!(flags & KF_binary)) countObject();
  sh->cuob = ob;
  return ob;
}

int buildObjectFromChemical(ChemicalData* c, const char* name, unsigned long long flags) {
  using namespace chemobject;
  if (!c || c->nAtoms() <= 0) return 0;
  // A chemical read from SMILES has no coordinates: every atom of its
  // object would stand on one point. Such a chemical is laid out first.
  Chemical laid;
  if (c->dim() == 0 && c->nAtoms() > 1) {
    laid = Chemical(new ChemicalData(*c));
    laid->convertTo2D(false, false);
    c = laid.data();
  }
  const std::string own = objectName(c, name);
  if (flags & KF_simple) return chemical_to_ob(c, own.c_str(), flags) ? 1 : 0;
  const char* temporary = makeVekName("tmpchemobj", 64, MKNAME_VALID | MKNAME_OBJECT | MKNAME_UNIQUE);
  const std::string tmp = temporary ? temporary : "tmpchemobj";
  S_OB* source = chemical_to_ob(c, tmp.c_str(), flags | KF_hydrogen | KF_type | KF_charge);
  if (!source) return 0;
  shake(source, kShake);
  aroma_plus(source, nullptr, AROMA_CHARGES);
  S_AT* root = nullptr;
  if (flags & KF_tree) {
    const KivString smiles = c->smiles(0, -1);
    root = setTreeOrderFromSmiles(source, smiles.c_str());
    if (!root) {
      if (settingOn("l_warn")) wrwarn("%s", kTreeWarning);
      flags &= ~KF_tree;
    }
  }
  const bool converted = vkConvertObject_(source, own.c_str(), 0, 0, root, KF_exact | (flags & KF_tree));
  S_OB* made = converted ? sh->cuob : nullptr;
  if (sh->cuob == source) sh->cuob = nullptr;
  dtObject(source, 0);
  if (!converted || !made) {
    countObject();
    return 0;
  }
  countObject();
  return finishConverted(made, flags);
}

int buildChemical() {
  using namespace chemobject;
  const char* given = geopst(cm_name);
  const std::string base = given ? given : "";
  unsigned long long flags = KF_binary;
  const bool cartesian = gecmop(cm_cartesian) != 0;
  const bool convert = gecmop(cm_convert) != 0;
  if (cartesian) flags |= KF_cartesian;
  else if (!convert) flags |= KF_simple;
  S_VAPTAY* p = gecmptay(PT_MOL);
  if (!p) return wrer("%s\n", kSyntax);
  for (int i = 0; i < p->size; i++) {
    ChemicalData* c = static_cast<ChemicalData*>(p->pt[i]);
    if (!c || c->nAtoms() <= 0) continue;
    if (!buildObjectFromChemical(c, given ? base.c_str() : nullptr, flags)) {
      countObject();
      return 0;
    }
  }
  countObject();
  return 1;
}
