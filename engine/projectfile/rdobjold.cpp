// The short and the old form of object records. These bytes come from pages:
// every count is checked against the bytes that remain before anything is
// allocated, every index against its table, a molecule index is the
// previous one or one more, and a failed record leaves an empty object.
#include "engine/projectfile/rdobjold.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "base/values/kivstring.h"
#include "engine/functions/objects/vekname.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/projectfile/rdobject.h"
#include "engine/projectfile/bincursor.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

// Rebuilds an object tree from a byte record in one of two layouts, entered through rdShortObject
// or rdOldObject. Both name the object, run a body reader over a shared cursor and a Build, and
// let finish decide the outcome from the cursor's ok flag. The bodies read counts, molecules,
// residues and atoms in that order, because a residue is attached to a molecule already read and
// its atom block is allocated before the coordinates arrive. Bonds become pointers last, since an
// atom may be bonded to one further on. The position of an entry in shortAtoms is the byte stored
// in records, so reordering the table changes how existing records read.
const S_SHORTATOM shortAtoms[SHORT_ATOMS] = {
    {"x", 299},   {"c", 121},   {"ca", 113},  {"cb", 112},  {"cd", 112},  {"cd1", 125},
    {"cd2", 125}, {"ce", 111},  {"ce1", 125}, {"ce2", 125}, {"ce3", 125}, {"cg", 112},
    {"cg1", 111}, {"cg2", 111}, {"ch2", 125}, {"cz", 125},  {"cz2", 125}, {"cz3", 125},
    {"n", 211},   {"nd1", 215}, {"nd2", 212}, {"ne", 214},  {"ne1", 215}, {"ne2", 222},
    {"nh1", 232}, {"nh2", 232}, {"nz", 231},  {"o", 81},    {"od1", 71},  {"od2", 71},
    {"oe1", 71},  {"oe2", 71},  {"og", 63},   {"og1", 63},  {"oh", 62},   {"sd", 253},
    {"sg", 252},  {"h", 1},     {"hn", 11}};

namespace rdobjold {

using Cursor = BinCursor;

// Cuts the text to capacity - 1 bytes and ends it with a zero. The capacity must be at least 1,
// because 0 would wrap in the subtraction.
void copyField(char* to, size_t capacity, const std::string& s) {
  size_t n = s.size() < capacity - 1 ? s.size() : capacity - 1;
  std::memcpy(to, s.data(), n);
  to[n] = '\0';
}

// The tables of a record while it is rebuilt.
struct Build {
  S_OB* ob;
  // Set by oldBody when the stored kind is 0. Atoms then get an S_VK block each, and the residues
  // carry no bond lists.
  bool full = false;
  std::vector<S_ML*> mols;
  std::vector<S_RE*> res;
  std::vector<S_AT*> atoms;       // residue order
  // Runs parallel to res and bonds. A residue ends where the next one starts, so an empty residue
  // has the same value as its successor.
  std::vector<int> resFirst;      // first atom index of each residue
  std::vector<std::vector<long long>> bonds;  // per residue, as stored
  bool refused = false;           // the record's own message was given
};

// The caller's name, else the base name of the file being read (these
// records store no name of their own), made valid and unique.
void setName(S_OB* ob, const char* name) {
  std::string base = KivDir::fileNameSplit(KivString(sh->gbfina)).c_str();
  if (name && *name) base = name;
  const char* valid = makeVekName(base.empty() ? "obj" : base.c_str(), -1, MKNAME_VALID | MKNAME_UNIQUE | MKNAME_OBJECT);
  copyField(ob->name, sizeof ob->name, valid ? valid : "obj");
}

bool readMolecules(Cursor& in, Build& b, int n) {
  // The tail points at the link to fill next, so the first molecule needs no special case and the
  // stored order is kept.
  S_ML** tail = &b.ob->firstMol;
  for (int i = 0; i < n && in.ok; i++) {
    int selection = in.u1();
    // These two bytes are read only to keep the cursor in step; their values are dropped.
    in.u1();
    in.u1();
    char chain = static_cast<char>(in.u1());
    std::string name = in.text();
    // Tested before the allocation, so a truncated entry never enters the list.
    if (!in.ok) return false;
    S_ML* ml = NEW0(S_ML);
    if (!ml) return in.fail();
    ml->ob = b.ob;
    ml->selMask = selection & 1;
    ml->chain = chain;
    copyField(ml->name, sizeof ml->name, name);
    *tail = ml;
    tail = &ml->next;
    b.mols.push_back(ml);
  }
  return in.ok;
}

// A residue record with its atom and bond blocks, chained behind the atoms
// so far so that a half-read object can be deleted.
S_RE* addResidue(Build& b, int mol, int n, int bondSlots, std::vector<S_RE**>& tails) {
  // Links the new residue into its molecule before allocating its blocks, so that a failure
  // further down still leaves it reachable from the object for deletion. Each block goes into mm
  // with its letter at the same position in tamm.
  S_RE* re = NEW0(S_RE);
  if (!re) return nullptr;
  S_ML* ml = b.mols[static_cast<size_t>(mol)];
  re->ml = ml;
  *tails[static_cast<size_t>(mol)] = re;
  tails[static_cast<size_t>(mol)] = &re->next;
  re->mm = NNEW0(void*, 4);
  re->tamm = NNEW0(char, 4);
  if (!re->mm || !re->tamm) return nullptr;
  if (n == 0) return re;
  S_AT* atoms = NNEW0(S_AT, n);
  if (!atoms) return nullptr;
  int k = 0;
  re->mm[k] = atoms;
  re->tamm[k++] = 'a';
  // With stored bonds there is one slot per bond entry and one terminator per atom: 3 atoms with 4
  // entries take 7 slots. Without them each atom gets a single null slot as its empty list. This
  // block must stay at position 1 of mm, where resolveBonds looks for it.
  S_AT** nb = NNEW0(S_AT*, bondSlots > 0 ? bondSlots : n);
  if (!nb) return nullptr;
  re->mm[k] = nb;
  re->tamm[k++] = 'b';
  S_VK* vks = nullptr;
  if (b.full) {
    vks = NNEW0(S_VK, n);
    if (!vks) return nullptr;
    re->mm[k] = vks;
    re->tamm[k++] = 'i';
  }
  for (int i = 0; i < n; i++) {
    S_AT* at = &atoms[i];
    at->re = re;
    at->occ = 1.0f;
    at->bfac = 20.0f;
    at->altLoc = ' ';
    at->selMask = 1;
    // Where bonds are stored, the atoms share slot 0 only until resolveBonds gives each its own
    // start.
    at->nb = &nb[bondSlots > 0 ? 0 : i];  // empty lists share nothing
    if (vks) {
      at->vk = &vks[i];
      if (!b.atoms.empty()) {
        at->vk->chainPrev = b.atoms.back();
        b.atoms.back()->vk->chainNext = at;
      }
    }
    // The last atom may belong to an earlier residue or molecule, so prev and next run through the
    // whole record.
    if (!b.atoms.empty()) {
      at->prev = b.atoms.back();
      at->prev->next = at;
    }
    b.atoms.push_back(at);
  }
  re->firstAtom = atoms;
  return re;
}

// The fields both forms store for a residue.
struct ResidueFields {
  int number, selection;
  char ins, ss;
  int marks;
  std::string name;
};

// Adds a read residue with its fields, its first atom's index and its bond
// values to the tables; false when memory is out.
bool keepResidue(Build& b, int mol, int a, int nb, std::vector<S_RE**>& tails, const ResidueFields& f,
                 int firstAtom, std::vector<long long>&& bonds) {
  S_RE* re = addResidue(b, mol, a, nb > 0 ? a + nb : 0, tails);
  if (!re) return false;
  re->number = static_cast<int16_t>(f.number);
  re->selMask = f.selection & 1;
  re->ins = f.ins;
  re->ss = f.ss;
  re->marks = static_cast<unsigned char>(f.marks);
  copyField(re->name, sizeof re->name, f.name);
  // The three tables are extended together, so one index serves them all.
  b.res.push_back(re);
  b.resFirst.push_back(firstAtom);
  b.bonds.push_back(std::move(bonds));
  return true;
}

// Bond lists from a residue's stored entries: absolute indices ended by -1,
// or (relative) offsets from the atom's ordinal ended by 0.
bool resolveBonds(Build& b, bool relative) {
  // Needs the complete atom table, so it runs after the residues are read. It returns false
  // without touching the cursor, which is why its callers call in.fail() themselves.
  int na = static_cast<int>(b.atoms.size());
  for (size_t r = 0; r < b.res.size(); r++) {
    const std::vector<long long>& list = b.bonds[r];
    if (list.empty()) continue;
    S_AT** slots = static_cast<S_AT**>(b.res[r]->mm[1]);
    int first = b.resFirst[r];
    int n = (r + 1 < b.res.size() ? b.resFirst[r + 1] : na) - first;
    size_t pos = 0;
    for (int a = 0; a < n; a++) {
      S_AT* at = b.atoms[static_cast<size_t>(first + a)];
      at->nb = &slots[pos];
      for (;;) {
        // The list is as long as the slot block, so this test also bounds the writes to slots.
        // Running out here means that an atom lacks its terminator.
        if (pos >= list.size()) return false;
        long long k = list[pos];
        if (k == (relative ? 0 : -1)) {
          slots[pos++] = nullptr;
          break;
        }
        // In the relative form, entries 1, -2, 0 for the atom with ordinal 10 give bonds to atoms
        // 11 and 8. Zero is free to end the list because it would bond an atom to itself.
        long long target = relative ? first + a + k : k;
        if (target < 0 || target >= na) return false;
        slots[pos++] = b.atoms[static_cast<size_t>(target)];
      }
    }
    // Entries left over after the last atom's terminator mean that the counts and the list
    // disagree.
    if (pos != list.size()) return false;
  }
  return true;
}

void typeResidues(Build& b) {
  for (S_RE* re : b.res) re->rety = furety(re->name);
}

// ---- short form

bool shortResidues(Cursor& in, Build& b, int s, int nRes, int nAtoms) {
  // One tail per molecule, each starting at that molecule's firstRes link.
  std::vector<S_RE**> tails;
  for (S_ML* ml : b.mols) tails.push_back(&ml->firstRes);
  std::vector<int> labels;
  int previous = 0, atoms = 0;
  for (int i = 0; i < nRes && in.ok; i++) {
    // The version byte selects the field widths here and below: versions 0 and 1 hold the
    // molecule, atom and bond counts as four-byte integers, later ones in the compact form.
    int mol = s < 2 ? in.i4() : in.compact();
    int label = s == 0 ? in.i4() : in.u1();
    int number = in.s2();
    int selection = in.u1();
    if (s == 0) in.u1();
    char ins = static_cast<char>(in.u1());
    in.u1();
    char ss = static_cast<char>(in.u1());
    int marks = 0;
    std::string name;
    if (s == 0) {
      marks = in.u1() & 0xF;
      name = in.text();
    } else {
      char four[4];
      in.raw(four, 4);
      // The four name bytes need not contain a zero, so the length is bounded explicitly.
      name.assign(four, strnlen(four, 4));
    }
    int a = s < 2 ? in.i4() : in.compact();
    int nb = s < 2 ? in.i4() : in.compact();
    if (!in.ok) return false;
    if ((mol != previous && mol != previous + 1) || mol < 0 || mol >= static_cast<int>(b.mols.size()) ||
        a < 0 || nb < 0 || a > nAtoms - atoms)
      return in.fail();
    previous = mol;
    std::vector<long long> list;
    if (nb > 0) {
      // One value per bond entry plus one terminator per atom, less the unstored last one from
      // version 2 on: 3 atoms with 4 entries store 7 values before version 2 and 6 from then on.
      // The size test below counts a compact value as one byte, its least size.
      long long values = static_cast<long long>(a) + nb - (s < 2 ? 0 : 1);
      if (values < 0 || values * (s < 2 ? 4 : 1) > in.left()) return in.fail();
      for (long long k = 0; k < values && in.ok; k++) list.push_back(s < 2 ? in.i4() : in.compact());
      if (s >= 2) list.push_back(0);  // the final terminator is not stored
      if (!in.ok) return false;
    }
    // From version 2 on the label counts from the residue's first atom: after 20 atoms, label 3 in
    // a residue of 8 becomes 23, while label 8 falls outside and becomes -1, which later selects
    // the first atom.
    int globalLabel = s < 2 ? label : atoms + label;
    if (label >= 0 && (globalLabel < atoms || globalLabel >= atoms + a)) globalLabel = -1;
    ResidueFields f{number, selection, ins, ss, marks, name};
    if (!keepResidue(b, mol, a, nb, tails, f, atoms, std::move(list))) return in.fail();
    labels.push_back(globalLabel);
    atoms += a;
  }
  // The residues must account for exactly the announced atoms, since the coordinate block is read
  // once per entry of b.atoms.
  if (!in.ok || atoms != nAtoms) return in.fail();
  for (size_t r = 0; r < b.res.size(); r++)
    b.res[r]->labelAtom = labels[r] >= 0 ? b.atoms[static_cast<size_t>(labels[r])] : b.res[r]->firstAtom;
  return true;
}

bool readShortAtoms(Cursor& in, Build& b, double scale, const int origin[3]) {
  if (!sh->atomCodes) return in.fail();
  for (S_AT* at : b.atoms) {
    int c = in.u1();
    // The value 255 cannot be a dictionary entry, as these stop at 38; the atom's real byte
    // follows it.
    if (c == 255) c = in.u1();  // the first atom of the next residue
    // Braced initialisers are evaluated left to right, so the three reads come in x, y, z order.
    // Function arguments would not guarantee that.
    int d[3] = {in.s2(), in.s2(), in.s2()};
    if (!in.ok || c >= SHORT_ATOMS) return in.fail();
    std::strcpy(at->name, shortAtoms[c].name);
    at->code = &sh->atomCodes[shortAtoms[c].code];
    // The origin is added as an int before scaling: a stored 100 with origin 50 and scale 0.01
    // gives 1.5.
    at->x = (d[0] + origin[0]) * scale;
    at->y = (d[1] + origin[1]) * scale;
    at->z = (d[2] + origin[2]) * scale;
  }
  return true;
}

bool shortBody(Cursor& in, Build& b, int s) {
  S_OB* ob = b.ob;
  int kind = in.u1();
  if (!in.ok) return false;
  if (kind == 0) {
    wrer("[2398] ain't no such thing as an VEK short object!");
    // Keeps finish from adding the general message to the one just given.
    b.refused = true;
    return in.fail();
  }
  ob->type = kind;
  ob->resolution = in.f4();
  double scale = in.f8();
  int origin[3] = {in.s2(), in.s2(), in.s2()};
  std::string remark = in.text();
  int nMol = in.i4(), nRes = in.i4(), nAtoms = in.i4();
  // The least bytes a residue can take, an empty text counting as 4 for its length. In version 2
  // and later: 1 molecule, 1 label, 2 number, 5 single bytes, 4 name and 1 for each of two counts,
  // which makes 14. These sums must follow the reads in shortResidues, or valid records get
  // refused.
  long long leastResidue = s == 0 ? 28 : s == 1 ? 23 : 14;
  if (!in.ok || nMol < 0 || nRes < 0 || nAtoms < 0 ||
      8LL * nMol + leastResidue * nRes + 7LL * nAtoms > in.left())
    return in.fail();
  ob->remark = msncpy(remark.c_str(), -1);
  ob->selMask = 1;
  return readMolecules(in, b, nMol) && shortResidues(in, b, s, nRes, nAtoms) &&
         readShortAtoms(in, b, scale, origin) && (resolveBonds(b, s >= 2) || in.fail());
}

// ---- old form

// Space group, Z and cell; a group count of 0 means no symmetry and ends
// the fields.
bool readOldSymmetry(Cursor& in, S_OB* ob) {
  int count = in.i4();
  if (!in.ok || count < 0) return in.fail();
  if (count == 0 || !in.need(count)) return in.ok;
  // The group ends at its first zero byte or after count bytes, whichever comes first; the cursor
  // then skips the full count.
  std::string group(reinterpret_cast<const char*>(in.p), strnlen(reinterpret_cast<const char*>(in.p), count));
  in.p += count;
  int number = in.i4();
  float cell[6];
  for (float& v : cell) v = in.f4();
  if (!in.ok) return false;
  // The number and cell have been consumed by now, so an empty group leaves the cursor in the
  // right place without creating a symmetry record.
  if (group.empty()) return true;
  S_SY* sy = NEW0(S_SY);
  if (!sy) return in.fail();
  ob->symmetry = sy;
  copyField(sy->group, sizeof sy->group, group);
  sy->number = number;
  std::memcpy(sy->cell, cell, sizeof cell);
  sy->valid = true;
  return true;
}

bool oldResidues(Cursor& in, Build& b, int v, int nRes, int nAtoms) {
  std::vector<S_RE**> tails;
  for (S_ML* ml : b.mols) tails.push_back(&ml->firstRes);
  std::vector<int> labels;
  int previous = 0, atoms = 0;
  for (int i = 0; i < nRes && in.ok; i++) {
    int mol = in.i4();
    int label = in.i4();
    int number = in.s2();
    int selection = in.u1();
    in.u1();
    char ins = static_cast<char>(in.u1());
    in.u1();
    char ss = static_cast<char>(in.u1());
    int marks = v == 0 ? in.u1() & 0xF : 0;
    std::string name = in.text();
    int a = in.i4();
    // A full record has no bond count here, so reading one would shift the fields that follow.
    int nb = b.full ? 0 : in.i4();
    if (!in.ok) return false;
    if ((mol != previous && mol != previous + 1) || mol < 0 || mol >= static_cast<int>(b.mols.size()) ||
        a < 0 || nb < 0 || a > nAtoms - atoms || label < -1 || label >= nAtoms)
      return in.fail();
    previous = mol;
    std::vector<long long> list;
    if (nb > 0) {
      long long values = static_cast<long long>(a) + nb;
      if (values * 4 > in.left()) return in.fail();
      for (long long k = 0; k < values && in.ok; k++) list.push_back(in.i4());
      if (!in.ok) return false;
    }
    ResidueFields f{number, selection, ins, ss, marks, name};
    if (!keepResidue(b, mol, a, nb, tails, f, atoms, std::move(list))) return in.fail();
    labels.push_back(label);
    atoms += a;
  }
  if (!in.ok || atoms != nAtoms) return in.fail();
  for (size_t r = 0; r < b.res.size(); r++) {
    int l = labels[r];
    // Labels count from the start of the record in this form. One that lies in another residue, or
    // is -1, gives way to the residue's first atom, which is null for an empty residue.
    bool own = l >= b.resFirst[r] && l < (r + 1 < b.res.size() ? b.resFirst[r + 1] : nAtoms);
    b.res[r]->labelAtom = own ? b.atoms[static_cast<size_t>(l)] : b.res[r]->firstAtom;
  }
  return true;
}

// An atom index of the record, -1 for none; false when outside the table.
bool atomIndex(Cursor& in, const Build& b, S_AT** out, S_AT* none) {
  int k = in.i4();
  if (!in.ok || k < -1 || k >= static_cast<int>(b.atoms.size())) return in.fail();
  *out = k < 0 ? none : b.atoms[static_cast<size_t>(k)];
  return true;
}

bool oldInternal(Cursor& in, Build& b, int v, S_AT* at) {
  S_VK* vk = at->vk;
  // An atom without a stored parent is attached to the last origin atom, so parent is not left
  // null.
  if (!atomIndex(in, b, &vk->parent, &sh->originAtoms[VK_ORIGIN_ATOMS - 1])) return false;
  if (!atomIndex(in, b, &vk->auxLink, nullptr)) return false;
  int n = in.i4();
  if (!in.ok || n < 0 || 4LL * n > in.left()) return in.fail();
  // The extra entry stays null and ends the list. For the same reason an index of -1 is refused in
  // the loop below: a null in the middle would cut the list short.
  vk->c2 = NNEW0(S_AT*, n + 1);
  if (!vk->c2) return in.fail();
  bool debug = settingOn("l_bug");
  for (int i = 0; i < n; i++) {
    if (!atomIndex(in, b, &vk->c2[i], nullptr) || !vk->c2[i]) return in.fail();
    if (debug && vk->c2[i]->re != at->re) wrou(" c2::bond: %.4s--%.4s\n", at->name, vk->c2[i]->name);
  }
  if (v <= 1) vk->flagWord = in.i4();
  vk->torsion = in.f8();
  vk->angle = in.f8();
  vk->bond = in.f8();
  vk->tNum = static_cast<uint16_t>(in.s1());
  vk->aNum = static_cast<uint16_t>(in.s1());
  vk->bNum = static_cast<uint16_t>(in.s1());
  vk->tMask = in.u1() & 1;
  vk->aMask = in.u1() & 1;
  vk->bMask = in.u1() & 1;
  vk->tKind = static_cast<signed char>(in.u1());
  copyField(vk->tName, sizeof vk->tName, in.text());
  copyField(vk->aName, sizeof vk->aName, in.text());
  copyField(vk->bName, sizeof vk->bName, in.text());
  // Relies on oldAtoms having read the charge before it calls this function.
  vk->chargeCopy = at->charge;
  return in.ok;
}

bool oldAtoms(Cursor& in, Build& b, int v) {
  if (!sh->atomCodes || !sh->originAtoms) return in.fail();
  int na = static_cast<int>(b.atoms.size());
  // Follows the residue that atom i belongs to; the loop below steps over empty residues, which
  // own no index.
  size_t r = 0;
  for (int i = 0; i < na; i++) {
    S_AT* at = b.atoms[static_cast<size_t>(i)];
    while (r + 1 < b.res.size() && i >= b.resFirst[r + 1]) r++;
    int code = in.i4();
    int next = in.i4();
    int residue = in.i4();
    if (!in.ok) return false;
    // The next and residue values are only compared with the tree, whose links addResidue has
    // already made. The code is checked before it indexes the table.
    if (code < 0 || code >= VK_ATOM_CODES || next < -1 || next >= na || residue != static_cast<int>(r))
      return in.fail();
    at->code = &sh->atomCodes[code];
    at->x = in.f8();
    at->y = in.f8();
    at->z = in.f8();
    at->charge = in.f4();
    at->bfac = in.f4();
    at->occ = in.f4();
    copyField(at->name, sizeof at->name, in.text());
    at->selMask = in.u1() & 1;
    at->fcharge12 = v == 0 ? static_cast<signed char>(in.u1()) : 0;
    if (v <= 1) in.u1();
    at->altLoc = static_cast<char>(in.u1());
    at->bondCodes = v <= 2 ? static_cast<uint32_t>(in.i4()) : 0;
    if (b.full && !oldInternal(in, b, v, at)) return false;
    if (!in.ok) return false;
  }
  return true;
}

// Occupancies outside 0..1 become 1; all of them 0 becomes all 1.
void checkOccupancies(Build& b) {
  bool warn = settingOn("l_warn");
  bool anyNonZero = false;
  for (S_AT* at : b.atoms) {
    // The last comparison is true only for a NaN, which passes both range tests.
    if (at->occ < 0.0f || at->occ > 1.0f || at->occ != at->occ) {
      if (warn) wrwarn(" Warning> [269] abnormal occupancy %f for atom %s , reset to 1\n", at->occ, at->name);
      at->occ = 1.0f;
    }
    // A value just reset counts as non-zero, so 0, 0, 1.7 becomes 0, 0, 1 and the zeros stay.
    if (at->occ != 0.0f) anyNonZero = true;
  }
  if (anyNonZero || b.atoms.empty()) return;
  for (S_AT* at : b.atoms) at->occ = 1.0f;
  if (warn) wrwarn(" Warning> [270] occupancies for all atoms reset to 1\n");
}

bool oldBody(Cursor& in, Build& b, int v) {
  S_OB* ob = b.ob;
  int kind = in.u1();
  ob->type = kind;
  b.full = kind == 0;
  ob->resolution = in.f4();
  std::string remark = in.text();
  // Version 3 stores no separate text for origName, so the first 47 characters of the remark
  // serve.
  std::string made = v == 3 ? remark.substr(0, 47) : in.text();
  if (!in.ok) return false;
  ob->remark = msncpy(remark.c_str(), -1);
  copyField(ob->origName, sizeof ob->origName, made);
  if (v != 3 && !readOldSymmetry(in, ob)) return false;
  int nMol = in.i4(), nRes = in.i4(), nAtoms = in.i4();
  // Each molecule, residue and atom entry takes at least 8, 23 and 47 bytes.
  if (!in.ok || nMol < 0 || nRes < 0 || nAtoms < 0 ||
      8LL * nMol + 23LL * nRes + 47LL * nAtoms > in.left())
    return in.fail();
  ob->selMask = 1;
  if (!readMolecules(in, b, nMol) || !oldResidues(in, b, v, nRes, nAtoms) || !oldAtoms(in, b, v))
    return false;
  if (!b.full && !resolveBonds(b, false)) return in.fail();
  // Version 3 keeps its symmetry behind the atoms, the other versions ahead of the counts.
  if (v == 3 && !readOldSymmetry(in, ob)) return false;
  checkOccupancies(b);
  return true;
}

int finish(S_OB* ob, Cursor& in, Build& b, const char** p, const char* message) {
  *p = reinterpret_cast<const char*>(in.p);
  if (in.ok) {
    // Waits for success, as the types are looked up from the residue names.
    typeResidues(b);
    return 1;
  }
  // The contents are released but the structure itself stays with the caller, so it is cleared to
  // leave no pointers to freed blocks.
  dtObject(ob, KF_local);
  std::memset(ob, 0, sizeof *ob);
  return b.refused ? 0 : wrer(message, sh->gbfina);
}

}  // namespace rdobjold

using namespace rdobjold;

int rdShortObject(S_OB* ob, const char** p, const char* end, int s, const char* name) {
  if (!ob || !p || !*p || !sh) return 0;
  Cursor in{reinterpret_cast<const unsigned char*>(*p), reinterpret_cast<const unsigned char*>(end)};
  Build b;
  b.ob = ob;
  setName(ob, name);
  // The result is not needed, because finish goes by in.ok. A new failure path in the body must
  // therefore clear that flag through in.fail(), or a half-read object would count as a success.
  shortBody(in, b, s);
  return finish(ob, in, b, p, "[2400] while reading short stripped object from file %s");
}

int rdOldObject(S_OB* ob, const char** p, const char* end, int v, const char* name) {
  if (!ob || !p || !*p || !sh) return 0;
  Cursor in{reinterpret_cast<const unsigned char*>(*p), reinterpret_cast<const unsigned char*>(end)};
  Build b;
  b.ob = ob;
  setName(ob, name);
  if (v < 0 || v > VEK_OLD_MAGIC_LAST - VEK_OLD_MAGIC_FIRST) {
    wrer("[2401] this file is not an VEK (or stripped) object. What is that?");
    return 0;
  }
  if (settingOn("l_warn"))
    wrwarn(" Warning> [267] obsolete object file format! Rewrite this object (and/or rebuild it)\n");
  oldBody(in, b, v);
  return finish(ob, in, b, p, "[2403] while reading VEK-object (or stripped object) from file %s");
}
