// Reader of the current molecular object record (versions 50 to 59; the
// short and old forms go to their own readers, engine/projectfile/rdobjold.cpp): every
// count, index and length is checked against the bytes that remain and the
// record's own tables before anything is allocated, and no stored link is
// kept that deletion could follow out of the object's live atoms; a bad
// record leaves an empty object and the [2409] message.
#include "engine/projectfile/rdobject.h"

#include <cctype>   // for isalnum
#include <cmath>    // for std::isnan
#include <cstdint>  // for int16_t
#include <cstdlib>  // for free
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/functions/objects/vekname.h"
#include "engine/io/read/rdsite.h"  // fnLinkedSeq, fnLinkedAli
#include "engine/projectfile/bincursor.h"
#include "engine/projectfile/rdobjold.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/commands/bondtype.h"   // for mkDtBond
#include "engine/objects/build/obname.h"
#include "engine/objects/model/resblock.h"
#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/select.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/build/ictree.h"            // for mkadat
#include "engine/objects/build/bondlists.h"  // for mkboli
#include "engine/objects/model/restype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/build/ssbonds.h"    // for rrssbo
#include "engine/objects/build/topology.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/undo.h"  // loadAtomColors
#include "engine/shell/vars/varfree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

namespace {

using In = BinCursor;

// Fields of a group whose bytes were checked at once.
inline uint32_t load4(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}
inline double loadF8(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  v = __builtin_bswap64(v);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}
inline float loadF4(const unsigned char* p) {
  uint32_t v = load4(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// n per-atom values of width bytes, each handed to put; a short section
// fails the cursor and hands nothing.
template <typename Put>
bool perAtom(In& in, const std::vector<S_AT*>& atoms, int width, Put put) {
  if (!in.need(static_cast<long long>(atoms.size()) * width)) return false;
  const unsigned char* q = in.p;
  for (S_AT* at : atoms) {
    put(at, q);
    q += width;
  }
  in.p = q;
  return true;
}

// A stored value in hundredths as a short; NaN reads as 0 and values beyond
// the range as its ends, since the conversion of those is undefined.
int16_t hundredths(float f) {
  if (std::isnan(f)) return 0;
  float v = f * 100.0f;
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<int16_t>(v);
}

void copyField(char* to, size_t capacity, const std::string& s) {
  size_t n = s.size() < capacity - 1 ? s.size() : capacity - 1;
  std::memcpy(to, s.data(), n);
  to[n] = '\0';
}

// The tables of one record while it is rebuilt.
struct Record {
  S_OB* ob;
  int version = 59;
  unsigned int mask = 0;
  bool full = false;
  std::vector<S_ML*> mols;
  // The stored sequence and alignment names of the molecules linked.
  struct Link {
    S_ML* ml;
    std::string seq, ali;
  };
  std::vector<Link> links;
  std::vector<S_RE*> res;
  std::vector<S_AT*> atoms;     // index table, residue order
  std::vector<S_AT*> loop;      // atom-loop order, unless it is the index order
  // The atoms in the order of the atom loop, which the optional sections follow.
  const std::vector<S_AT*>& order() const { return loopIsAtoms ? atoms : loop; }
  bool loopIsAtoms = false;
  // Cartesian bond lists, read where they lie in the record: residue i's
  // big-endian indices at bondList[i], bondSize[i] of them.
  std::vector<const unsigned char*> bondList;
  std::vector<size_t> bondSize;
  std::vector<int> resFirstAtom;
  int nAtoms = 0;
  // A Cartesian record whose atom entries run in index order has them read
  // with their residues, while the new atoms are in cache: the entries and
  // their occupancy, B-factor and charge columns; bond partners not made
  // yet wait in later. Null once an entry or bond does not fit that form:
  // the atom pass then reads every atom and bond the ordinary way.
  const unsigned char* ahead = nullptr;
  const unsigned char* aheadColumn[3] = {nullptr, nullptr, nullptr};
  long long aheadBytes = 0;
  std::vector<std::pair<S_AT**, int>> later;
  int planes = 0;               // plane count of the display section, 0: none
  bool planeSection = false;
  bool neutral = false;         // display-neutral read: no display words taken
  unsigned shown = 0;           // the shown planes the display words combine
  bool columnsRead = false;     // occupancies, B-factors and charges read with the atoms
  bool indexOrder = false;      // the atom loop runs in index order
  bool refused = false;         // the name confirmation was refused
};

// An atom entry's fixed fields after its code, next and residue words.
// 47 bytes: code, next, residue, x, y, z, name, selection, charge,
// alternate location and bond codes.
const int kAtomEntry = 47;

void setAtomEntry(S_AT* at, const unsigned char* q, int code) {
  at->code = &sh->atomCodes[code];
  at->x = loadF8(q + 12);
  at->y = loadF8(q + 20);
  at->z = loadF8(q + 28);
  std::memcpy(at->name, q + 36, 4);
  if (q[40] & 1) at->selMask |= 1;
  at->fcharge12 = static_cast<signed char>(q[41]);
  at->altLoc = static_cast<char>(q[42]);
  at->bondCodes = load4(q + 43);
}

// Occupancy, B-factor and charge of atom i from the columns present.
void setAtomColumns(S_AT* at, const unsigned char* const column[3], int i) {
  if (column[0]) at->occ = loadF4(column[0] + 4LL * i);
  if (column[1]) at->bfac = loadF4(column[1] + 4LL * i);
  if (column[2]) at->charge = loadF4(column[2] + 4LL * i);
}

bool atomRef(In& in, const Record& r, S_AT** out) {
  int k = in.i4();
  if (!in.ok) return false;
  if (k < -1 || k >= static_cast<int>(r.atoms.size())) {
    wrer(" ");
    in.ok = false;
    return false;
  }
  *out = k < 0 ? nullptr : r.atoms[k];
  return true;
}

// Space group and cell; a name count of 0 means no symmetry.
bool readSymmetry(In& in, S_OB* ob) {
  int count = in.i4();
  if (!in.ok || count < 0) return in.ok = false;
  if (count == 0) return true;
  if (!in.need(count)) return false;
  std::string group(reinterpret_cast<const char*>(in.p), static_cast<size_t>(count));
  in.p += count;
  size_t nul = group.find('\0');
  if (nul != std::string::npos) group.resize(nul);
  int number = in.i4();
  float cell[6];
  for (float& v : cell) v = in.f4();
  if (!in.ok) return false;
  S_SY* sy = NEW0(S_SY);
  if (!sy) return in.ok = false;
  ob->symmetry = sy;
  copyField(sy->group, sizeof sy->group, group);
  sy->number = number;
  std::memcpy(sy->cell, cell, sizeof cell);
  sy->valid = true;
  return true;
}

// The biological units, at most 12 names and 64 matrices; everything is read
// before the records are allocated.
bool readBioUnits(In& in, S_OB* ob) {
  int names = in.i4();
  int matrices = in.i4();
  if (!in.ok || names < 0 || names > 12 || matrices < 0 || matrices > 64) return in.ok = false;
  std::vector<std::string> units;
  for (int i = 0; i < names && in.ok; i++) units.push_back(in.text());
  if (!in.need(4LL * names + 96LL * matrices)) return false;
  S_BIOSY* bio = NEW0(S_BIOSY);
  if (!bio) return in.ok = false;
  if (!ob->symmetry) ob->symmetry = NEW0(S_SY);
  if (!ob->symmetry) {
    free(bio);
    return in.ok = false;
  }
  ob->symmetry->bio = bio;  // freed with the object from here on
  bio->units = NNEW0(char*, names + 1);
  bio->values = NNEW0(int32_t, names + 1);
  bio->matrices = NNEW0(double, 12 * matrices + 1);
  if (!bio->units || !bio->values || !bio->matrices) return in.ok = false;
  for (int i = 0; i < names; i++) {
    bio->units[i] = msncpy(units[static_cast<size_t>(i)].c_str(), -1);
    if (!bio->units[i]) return in.ok = false;
    bio->nUnits = i + 1;
  }
  for (int i = 0; i < names; i++) bio->values[i] = in.i4();
  for (int i = 0; i < 12 * matrices; i++) bio->matrices[i] = in.f8();
  bio->nMatrices = matrices;
  return in.ok;
}

// The crystal frame item (engine/objects/model/objformat.cpp writes it).
bool readCrystalFrame(In& in, S_OB* ob) {
  if (!ob->symmetry) ob->symmetry = NEW0(S_SY);
  S_SY* sy = ob->symmetry;
  if (!sy) return in.ok = false;
  int marks = in.u1();
  int z = in.i4();
  int setting = in.i4();
  double origx[3][4], scale[3][4];
  for (auto& row : origx) for (double& v : row) v = in.f8();
  for (auto& row : scale) for (double& v : row) v = in.f8();
  int16_t lastMtrix = static_cast<int16_t>(in.s2());
  int16_t lastTvect = static_cast<int16_t>(in.s2());
  int m = in.i4();
  if (!in.ok || m < 0 || m > 64 || !in.need(97LL * m + 192)) return in.ok = false;
  sy->origx = marks & 1;
  sy->scale = (marks & 2) != 0;
  sy->z = z;
  sy->setting = setting;
  std::memcpy(sy->origxRows, origx, sizeof origx);
  std::memcpy(sy->scaleRows, scale, sizeof scale);
  sy->lastMtrix = lastMtrix;
  sy->lastTvect = lastTvect;
  for (int i = 0; i < m; i++) {
    sy->mtrixGiven[i] = static_cast<unsigned char>(in.u1());
    for (auto& row : sy->mtrix[i]) for (double& v : row) v = in.f8();
  }
  for (auto& t : sy->tvect) for (double& v : t) v = in.f8();
  return in.ok;
}

// The items after the extension block's text and flags word; an item of a
// tag not known here is stepped over.
bool readExtensionItems(In& in, S_OB* ob) {
  while (in.ok && in.left() > 0) {
    int tag = in.i4();
    int size = in.i4();
    if (!in.ok || size < 0 || !in.need(size)) return in.ok = false;
    In item{in.p, in.p + size};
    in.p += size;
    if (tag == OB_EXT_SOURCE) {
      copyField(ob->sourceFile, sizeof ob->sourceFile, item.text());
    } else if (tag == OB_EXT_CRYSTAL) {
      if (!readCrystalFrame(item, ob)) return in.ok = false;
    }
    if (!item.ok) return in.ok = false;
  }
  return in.ok;
}

bool readHeader(In& in, Record& r, const char* name, unsigned long long flags, int* length) {
  *length = in.i4();
  int maskBytes = in.u1();
  for (int i = 0; i < maskBytes && in.ok; i++) {
    unsigned int b = static_cast<unsigned int>(in.u1());
    if (i < 4) r.mask |= b << (8 * i);
  }
  if (!in.ok) return false;
  if (settingOn("l_bug")) wrou(" debug> obMask=%d\n", static_cast<int>(r.mask));
  if (maskBytes > 4)
    wrwarn(" Warning> [271] object feature MASK is longer than 4 bytes, higher bytes ignored\n");
  S_OB* ob = r.ob;
  int kind = in.u1();
  ob->type = kind;
  r.full = kind == 0;
  ob->resolution = in.f4();
  std::string remark = in.text();
  std::string stored = in.text();
  if (!in.ok) return false;
  ob->remark = msncpy(remark.c_str(), -1);
  while (stored.size() > 1) {
    unsigned char c = static_cast<unsigned char>(stored.back());
    if (std::isalnum(c) || c == '_') break;
    stored.pop_back();
  }
  if (name) stored = name;
  if (flags & KF_name) {
    const char* valid = makeVekName(stored.c_str(), -1, 0x410000000008ULL);
    if (valid) stored = valid;
  }
  // An object entering the shell takes over the name of an existing one,
  // which loses it (the caller deletes nameless objects) unless the user
  // types another; a refusal names the record "q" and fails quietly.
  if (!(flags & KF_local)) {
    const char* confirmed = obNaConfirm(0, stored.c_str());
    if (!confirmed) {
      r.refused = true;
      return in.ok = false;
    }
    stored = confirmed;
  }
  copyField(ob->name, sizeof ob->name, stored);
  copyField(ob->origName, sizeof ob->origName, in.text());
  if (!readSymmetry(in, ob)) return false;
  if (r.mask & 0x1000 && in.u1() && !readBioUnits(in, ob)) return false;
  if (r.mask & 0x8000) {
    int size = in.i4();
    const unsigned char* block = in.p;
    if (!in.need(size)) return false;
    std::string ext = in.text();
    unsigned int word = static_cast<unsigned int>(in.i4());
    if (!in.ok || in.p > block + size) return in.ok = false;
    ob->extText = msncpy(ext.c_str(), -1);
    ob->flags = word;
    In items{in.p, block + size};
    if (!readExtensionItems(items, ob)) return in.ok = false;
    in.p = block + size;
  }
  return in.ok;
}

bool readMolecule(In& in, Record& r, S_ML* ml) {
  if (in.u1() & 1) ml->selMask |= 1;
  in.u1();
  ml->chain = static_cast<char>(in.u1());
  copyField(ml->name, sizeof ml->name, in.text());
  if (r.mask & 0x800 && in.u1()) copyField(ml->markP, sizeof ml->markP, in.text());
  if (r.mask & 0x2000 && in.u1()) {
    // The names are resolved once the whole object is read.
    std::string seq = in.text();
    std::string ali = in.text();
    r.links.push_back({ml, seq, ali});
  }
  if (r.mask & 0x4000) {
    int f = in.u1();
    if (f & 0x1) {
      in.i4();
      int size = in.i4();
      in.skip(size);
      in.u1();
    }
    if (f & 0x2) {
      in.i4();
      ml->flags = static_cast<uint32_t>(in.i4());
    }
    if (f & 0x4) in.skip(in.i4());
    if (f & 0x8) {
      in.i4();
      copyField(ml->markP, sizeof ml->markP, in.text());
    }
    if (f & 0x10) in.skip(8);
    for (int bit = 0x20; bit <= 0x80; bit <<= 1) {
      if (f & bit) in.skip(in.i4());
    }
  }
  if (r.mask & 0x2) {
    int n = in.count(14);
    S_RETY** tail = &ml->ownTypes;
    for (int i = 0; i < n && in.ok; i++) {
      char code = static_cast<char>(in.u1());
      std::string name = in.text();
      std::string description = in.text();
      int classIndex = in.u1();
      float area = in.f4();
      in.f4();
      in.u1();
      if (!in.ok) break;
      S_RETY* t = NEW0(S_RETY);
      if (!t) return in.ok = false;
      t->code = code;
      copyField(t->name, sizeof t->name, name);
      t->description = msncpy(description.c_str(), -1);
      t->classIndex = classIndex;
      t->entry = -1;
      t->referenceArea = area;
      *tail = t;
      tail = &t->next;
    }
  }
  return in.ok;
}

// Gives a residue made by newResidueBlock its atoms and bond slots from its
// own block, and the internal-coordinate records of a full record as a
// block of their own.
bool allocAtoms(S_RE* re, int n, bool full, int bondSlots, std::vector<S_AT*>& table, S_AT*** slots) {
  S_AT* atoms = nullptr;
  takeResidueParts(re, n, bondSlots, &atoms, slots);
  S_VK* vks = nullptr;
  if (full && n > 0) {
    vks = NNEW0(S_VK, n);
    if (!vks) return false;
    int block = static_cast<int>(std::strlen(re->tamm));
    re->mm[block] = vks;
    re->tamm[block] = 'i';
  }
  // The atom chain runs in residue order across the object and is linked
  // as the atoms come, so that deleting a half-read object reaches each.
  for (int i = 0; i < n; i++) {
    S_AT* at = &atoms[i];
    at->re = re;
    at->occ = 1.0f;
    at->bfac = 20.0f;
    if (vks) at->vk = &vks[i];
    if (!table.empty()) {
      at->prev = table.back();
      at->prev->next = at;
    }
    table.push_back(at);
  }
  re->firstAtom = atoms;
  return true;
}

// Where the atom entries of a Cartesian record begin: the residue entries
// walked by their counts alone. Null when the walk leaves the record; the
// residue pass then meets the fault itself.
const unsigned char* atomEntriesAfter(const In& in, int nRes) {
  const unsigned char* p = in.p;
  for (int i = 0; i < nRes; i++) {
    if (in.end - p < 27) return nullptr;
    long long n = static_cast<int32_t>(load4(p + 19));
    long long bonds = static_cast<int32_t>(load4(p + 23));
    p += 27;
    if (n < 0 || bonds < 0) return nullptr;
    if (bonds > 0) {
      if (4 * (n + bonds) > in.end - p) return nullptr;
      p += 4 * (n + bonds);
    }
  }
  return p;
}

// Sets up reading a Cartesian record's atoms with their residues when the
// entries and columns lie inside the record.
void planAtomsAhead(const In& in, Record& r, int nRes) {
  if (r.full || !sh->atomCodes) return;
  const unsigned char* entries = atomEntriesAfter(in, nRes);
  if (!entries) return;
  long long bytes = static_cast<long long>(r.nAtoms) * kAtomEntry;
  for (int c = 0; c < 3; c++) {
    if (!(r.mask & (0x4u << c))) continue;
    r.aheadColumn[c] = entries + bytes;
    bytes += 4LL * r.nAtoms;
  }
  if (bytes > in.end - entries) return;
  r.ahead = entries;
  r.aheadBytes = bytes;
}

// The entries of atoms first .. first + n - 1, read with their residue. An
// entry that is not the next in index order, or that the atom pass would
// refuse, ends reading ahead.
void readAtomsAhead(Record& r, int first, int n, int nRes) {
  int na = r.nAtoms;
  for (int k = first; k < first + n; k++) {
    const unsigned char* q = r.ahead + static_cast<long long>(k) * kAtomEntry;
    int code = static_cast<int>(load4(q));
    int next = static_cast<int>(load4(q + 4));
    int residue = static_cast<int>(load4(q + 8));
    bool inOrder = k + 1 < na ? next == k + 1 : next >= -1 && next < na;
    if (code < 0 || code >= VK_ATOM_CODES || !inOrder || residue < 0 || residue >= nRes) {
      r.ahead = nullptr;
      return;
    }
    S_AT* at = r.atoms[k];
    setAtomEntry(at, q, code);
    setAtomColumns(at, r.aheadColumn, k);
  }
}

// The partners of a residue's bond slots (-1 ends a run and stays a null
// slot): those among the first made atoms now, the others wait in later.
// False for an index outside the record.
bool linkBonds(Record& r, S_AT** slots, const unsigned char* list, size_t size, int made) {
  for (size_t pos = 0; pos < size; pos++) {
    int k = static_cast<int>(load4(list + 4 * pos));
    if (k == -1) continue;
    if (k < 0 || k >= r.nAtoms) return false;
    if (k < made) slots[pos] = r.atoms[k];
    else r.later.push_back({&slots[pos], k});
  }
  return true;
}

// Each of a residue's n atoms from first on takes the next run of its bond
// list, up to its -1; the runs must use the whole list. Set while the atoms
// are in cache, in the same pass that links the partners when reading
// ahead (those not made yet wait in later; an index the atom pass would
// refuse ends reading ahead, and that pass links them all again).
bool takeBondRuns(Record& r, int first, int n, S_AT** slots, const unsigned char* list, size_t size) {
  bool link = r.ahead != nullptr;
  int made = static_cast<int>(r.atoms.size());
  size_t pos = 0;
  for (int a = 0; a < n; a++) {
    r.atoms[first + a]->nb = &slots[pos];
    for (;; pos++) {
      if (pos >= size) return false;
      uint32_t v = load4(list + 4 * pos);
      if (v == 0xffffffffu) break;
      if (!link) continue;
      int k = static_cast<int>(v);
      if (k < 0 || k >= r.nAtoms) link = false;
      else if (k < made) slots[pos] = r.atoms[k];
      else r.later.push_back({&slots[pos], k});
    }
    pos++;
  }
  if (pos != size) return false;
  if (!link) r.ahead = nullptr;
  return true;
}

bool readResidues(In& in, Record& r, int nMol, int nRes, int nAtoms) {
  std::vector<int> labels(static_cast<size_t>(nRes), -1);
  r.res.reserve(static_cast<size_t>(nRes));
  r.resFirstAtom.reserve(static_cast<size_t>(nRes));
  r.bondList.reserve(static_cast<size_t>(nRes));
  r.bondSize.reserve(static_cast<size_t>(nRes));
  r.nAtoms = nAtoms;
  planAtomsAhead(in, r, nRes);
  int previous = 0;
  std::vector<S_RE**> tails;
  for (S_ML* ml : r.mols) tails.push_back(&ml->firstRes);
  for (int i = 0; i < nRes && in.ok; i++) {
    int mi = in.i4();
    int label = in.i4();
    int number = in.s2();
    int selection = in.u1();
    char ins = static_cast<char>(in.u1());
    in.u1();  // D marker: not held by the residue record
    char ss = static_cast<char>(in.u1());
    int marks = in.u1();
    char name[4] = {};
    in.raw(name, 4);
    int n = in.i4();
    int bonds = r.full ? 0 : in.i4();
    if (!in.ok) break;
    // The label atom is one of the residue's own.
    int first = static_cast<int>(r.atoms.size());
    if ((mi != previous && mi != previous + 1) || mi >= nMol || n < 0 || bonds < 0 ||
        n > nAtoms - first || label < -1 || (label >= 0 && (label < first || label >= first + n))) {
      return in.ok = false;
    }
    previous = mi;
    const unsigned char* list = in.p;
    size_t size = bonds > 0 ? static_cast<size_t>(n) + static_cast<size_t>(bonds) : 0;
    if (size && !in.skip(4 * static_cast<long long>(size))) return false;
    int bondSlots = bonds > 0 ? n + bonds : 0;
    S_RE* re = newResidueBlock(n, bondSlots);
    if (!re) return in.ok = false;
    S_ML* ml = r.mols[mi];
    re->ml = ml;
    *tails[mi] = re;
    tails[mi] = &re->next;
    re->number = static_cast<int16_t>(number);
    if (selection & 1) re->selMask |= 1;
    re->ins = ins;
    re->ss = ss;
    re->marks = static_cast<unsigned char>((re->marks & 0xF0) | (marks & 0xF));
    std::memcpy(re->name, name, 4);
    r.resFirstAtom.push_back(first);
    S_AT** slots = nullptr;
    if (!allocAtoms(re, n, r.full, bondSlots, r.atoms, &slots)) return in.ok = false;
    if (r.ahead) readAtomsAhead(r, first, n, nRes);
    if (size && !takeBondRuns(r, first, n, slots, list, size)) return in.ok = false;
    r.res.push_back(re);
    r.bondList.push_back(list);
    r.bondSize.push_back(size);
    labels[static_cast<size_t>(i)] = label;
  }
  if (!in.ok || static_cast<int>(r.atoms.size()) != nAtoms) return in.ok = false;
  for (int i = 0; i < nRes; i++) {
    r.res[i]->labelAtom = labels[i] < 0 ? nullptr : r.atoms[labels[i]];
  }
  if (r.ahead) {
    for (const auto& wait : r.later) *wait.first = r.atoms[wait.second];
  }
  return true;
}

// The residue types and molecule letters once all residues exist.
void resolveTypes(Record& r) {
  static const char letters[] = "AHNSL????RMW";
  for (S_RE* re : r.res) {
    for (S_RETY* t = re->ml->ownTypes; t; t = t->next) {
      if (std::strncmp(t->name, re->name, 4) == 0) {
        re->rety = t;
        break;
      }
    }
  }
  for (S_ML* ml : r.mols) {
    if (ml->type || !ml->firstRes) continue;
    S_RE* re = ml->firstRes->next ? ml->firstRes->next : ml->firstRes;
    if (!re->rety || re->rety->classIndex < 0) continue;
    int c = re->rety->classIndex;
    ml->type = c < 12 && letters[c] != '?' ? letters[c] : 'U';
  }
}

// Cartesian bonds: the partners of the runs the atoms took, every atom
// made by now.
bool resolveBonds(Record& r) {
  for (size_t ri = 0; ri < r.res.size(); ri++) {
    if (!r.bondSize[ri]) continue;
    S_AT** slots = r.atoms[r.resFirstAtom[ri]]->nb;
    if (!linkBonds(r, slots, r.bondList[ri], r.bondSize[ri], r.nAtoms)) return false;
  }
  return true;
}

// The internal-coordinate entry of atom number self. Its bond atom comes
// before it in the chain (or is the origin): the tree is built in chain
// order and a bond atom further on could close a cycle.
bool readVk(In& in, Record& r, S_AT* at, int self) {
  S_VK* vk = at->vk;
  int parent = in.i4();
  if (!in.ok || parent < -1 || parent >= self) return in.ok = false;
  vk->parent = parent < 0 ? (sh->originAtoms ? &sh->originAtoms[VK_ORIGIN_ATOMS - 1] : nullptr)
                          : r.atoms[parent];
  if (!atomRef(in, r, &vk->auxLink)) return false;
  int m = in.count(4);
  if (!in.ok) return false;
  vk->c2 = NNEW0(S_AT*, m + 1);
  if (!vk->c2) return in.ok = false;
  for (int i = 0; i < m; i++) {
    if (!atomRef(in, r, &vk->c2[i]) || !vk->c2[i]) return in.ok = false;
  }
  if (settingOn("l_bug")) {
    for (int i = 0; i < m; i++) {
      if (vk->c2[i]->re != at->re) wrou(" c2::bond: %.4s--%.4s\n", at->name, vk->c2[i]->name);
    }
  }
  vk->flagWord = in.i4();
  vk->torsion = in.f8();
  vk->angle = in.f8();
  vk->bond = in.f8();
  vk->tNum = static_cast<uint16_t>(in.s1());
  vk->aNum = static_cast<uint16_t>(in.s1());
  vk->bNum = static_cast<uint16_t>(in.s1());
  vk->tMask = static_cast<uint32_t>(in.u1() & 5);
  vk->aMask = static_cast<uint32_t>(in.u1() & 5);
  vk->bMask = static_cast<uint32_t>(in.u1() & 5);
  vk->tKind = static_cast<signed char>(in.u1());
  char* names[3] = {vk->tName, vk->aName, vk->bName};
  for (char* n : names) {
    if (r.version == 50) copyField(n, 5, in.text());
    else in.raw(n, 4);
  }
  return in.ok;
}

bool readAtoms(In& in, Record& r) {
  int na = static_cast<int>(r.atoms.size());
  if (r.ahead && in.p == r.ahead) {
    // Read with the residues, in index order: the loop order is the
    // index order.
    r.loopIsAtoms = true;
    in.p += r.aheadBytes;
    r.columnsRead = true;
    r.indexOrder = true;
    return true;
  }
  std::vector<char> seen(static_cast<size_t>(na), 0);
  r.loop.reserve(static_cast<size_t>(na));
  int current = 0;
  r.indexOrder = true;
  const int fixed = kAtomEntry;
  // A Cartesian record's entries have that size alone, so the occupancy,
  // B-factor and charge columns that follow them are read in the same
  // pass over the atoms (a column of the i-th atom read at 4 i).
  const unsigned char* column[3] = {nullptr, nullptr, nullptr};
  long long columnBytes = 0;
  if (!r.full) {
    const unsigned char* at = in.p + static_cast<long long>(na) * fixed;
    for (int c = 0; c < 3; c++) {
      if (!(r.mask & (0x4u << c))) continue;
      column[c] = at + columnBytes;
      columnBytes += 4LL * na;
    }
    if (!in.need(static_cast<long long>(na) * fixed + columnBytes)) return false;
  }
  for (int i = 0; i < na && in.ok; i++) {
    if (current < 0 || seen[current]) return in.ok = false;
    seen[current] = 1;
    if (current != i) r.indexOrder = false;
    S_AT* at = r.atoms[current];
    r.loop.push_back(at);
    if (!in.need(fixed)) break;
    const unsigned char* q = in.p;
    int code = static_cast<int>(load4(q));
    int next = static_cast<int>(load4(q + 4));
    int residue = static_cast<int>(load4(q + 8));
    // A full object's chain runs forward through the atoms in residue
    // order, each once; deletion follows it and must find every atom alive.
    bool chained = r.full ? next == (i + 1 < na ? i + 1 : -1) : next >= -1 && next < na;
    if (code < 0 || code >= VK_ATOM_CODES || !sh->atomCodes || !chained || residue < 0 ||
        residue >= static_cast<int>(r.res.size())) {
      in.p += 12;
      wrer(" ");
      return in.ok = false;
    }
    setAtomEntry(at, q, code);
    setAtomColumns(at, column, i);
    in.p += fixed;
    if (r.full && !readVk(in, r, at, current)) return false;
    // A full object's entries come in residue order; a Cartesian one's
    // follow the next links.
    current = r.full ? i + 1 : next;
  }
  if (!in.ok) return false;
  if (!r.full) {
    in.p += columnBytes;
    r.columnsRead = true;
    return resolveBonds(r);
  }
  for (int i = 0; i + 1 < na; i++) {
    r.atoms[i]->vk->chainNext = r.atoms[i + 1];
    r.atoms[i + 1]->vk->chainPrev = r.atoms[i];
  }
  return true;
}

// The display section: the shell's plane state (unless display-neutral),
// then per atom its words of the planes in the section's plane set and
// its colour bytes, per residue its residue bits of each plane and its
// display bytes (the fifth is the insertion code, held already).
bool readDisplay(In& in, Record& r) {
  int planeMask = in.u1();
  int current = in.u1();
  int e = in.u1();
  int da = in.u1();
  int dr = in.u1();
  int da2 = r.version >= 58 ? in.u1() : 0;
  if (!in.ok) return false;
  if (e != 8) wrer("[2406] OLD object. Nof(planes)=%d. Now it is %d", e, 8);
  if (e < 1) return in.ok = false;
  std::vector<std::string> names;
  for (int i = 1; i < e && in.ok; i++) names.push_back(in.text());
  int atomBytes = r.version <= 57 ? da : da2;
  int kept = atomBytes < 11 ? atomBytes : 11;
  for (S_AT* at : r.order()) {
    uint32_t words[DS_WORDS] = {0};
    for (int i = 1; i < e && in.ok; i++) {
      uint32_t w = 0;
      if (r.version <= 57) w = static_cast<uint16_t>(in.s2());
      else if (i < DS_WORDS && (planeMask >> i & 1)) w = static_cast<uint32_t>(in.i4());
      if (i < DS_WORDS) words[i] = w;
    }
    unsigned char b[UNDO_ATOM_COLORS + 1] = {0};
    in.raw(reinterpret_cast<char*>(b), kept);
    in.skip(atomBytes - kept);
    if (!in.ok) return false;
    loadAtomColors(at, b);
    at->angleLabelColor = b[UNDO_ATOM_COLORS];
    if (!r.neutral)
      for (int i = 1; i < DS_WORDS; i++) at->dsw[i] = words[i];
  }
  for (S_RE* re : r.res) {
    uint32_t words[DS_WORDS] = {0};
    for (int i = 1; i < e && in.ok; i++) {
      int32_t b = static_cast<signed char>(in.u1());
      if (i < DS_WORDS) words[i] = static_cast<uint32_t>(b) << 16;
    }
    in.skip(dr);
    if (!in.ok) return false;
    if (!r.neutral)
      for (int i = 1; i < DS_WORDS; i++) re->dsw[i] = words[i];
  }
  r.planes = e;
  r.planeSection = true;
  r.shown = static_cast<unsigned>(planeMask | 1);
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (g && !r.neutral) {
    g->gfPlanesOn = static_cast<unsigned char>(planeMask | 1);
    g->gfPlanesUsed |= static_cast<unsigned char>(planeMask & 0xfe);
    if (current >= 1 && current < DS_WORDS) g->gfPlane = static_cast<signed char>(current);
    for (size_t i = 0; i < names.size() && i + 1 < DS_WORDS; i++) {
      std::free(g->gfPlaneName[i + 1]);
      g->gfPlaneName[i + 1] = names[i].empty() ? nullptr : msncpy(names[i].c_str(), -1);
    }
  }
  return in.ok;
}

// The shown word of every atom, residue and site: the OR of its words of
// the shown planes.
void combineDisplay(Record& r) {
  auto combine = [&r](uint32_t* w) {
    uint32_t v = 0;
    for (int i = 1; i < DS_WORDS; i++)
      if (r.shown >> i & 1) v |= w[i];
    w[0] = v;
  };
  for (S_AT* at : r.order()) combine(at->dsw);
  for (S_RE* re : r.res) combine(re->dsw);
  for (S_ML* ml : r.mols)
    for (S_SWFT* site = ml->sites; site; site = site->next) combine(site->dsw);
}

int molRefIndex(In& in, const Record& r) {
  int m = in.i4();
  if (in.ok && (m < 0 || m >= static_cast<int>(r.mols.size()))) in.ok = false;
  return in.ok ? m : -1;
}

// The site's text: what follows "atom=" is its atom text, and the text is
// cut before the character that precedes "atom=".
void splitSiteText(S_SWFT* site, const std::string& text) {
  std::string description = text;
  size_t at = text.find("atom=");
  if (at != std::string::npos) {
    copyField(site->atom, sizeof site->atom, text.substr(at + 5));
    description = text.substr(0, at > 0 ? at - 1 : 0);
  }
  if (!description.empty()) site->de = msncpy(description.c_str(), -1);
}

// One site after its text count c, with its display data when the record
// has them (the nine display values are not held by this model).
bool readSite(In& in, Record& r, int c, S_SWFT*** tail) {
  if (!in.need(c)) return false;
  std::string text(reinterpret_cast<const char*>(in.p), static_cast<size_t>(c));
  in.p += c;
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  int first = in.i4();
  int last = in.i4();
  char key[9] = {0};
  in.raw(key, 8);
  int siteFlags = in.u1() & 0x3F;
  int nPos = siteFlags >> SITE_POINTS_SHIFT & 7;
  char kind = static_cast<char>(in.u1());
  int flags = in.u1();
  int third = nPos > 2 ? in.i4() : 0;
  int fourth = nPos > 3 ? in.i4() : 0;
  uint32_t words[DS_WORDS] = {0};
  int color = 0;
  if (r.mask & 0x200) {
    for (int i = 1; i < (r.planeSection ? r.planes : 1) && in.ok; i++) {
      uint32_t b = in.u1();
      if (i < DS_WORDS) words[i] = b << 16;
    }
    color = in.u1();
    in.skip(36);
  }
  if (!in.ok) return false;
  S_SWFT* site = NEW0(S_SWFT);
  if (!site) return in.ok = false;
  **tail = site;
  *tail = &site->next;
  splitSiteText(site, text);
  site->from = first;
  site->to = last;
  site->pos3 = third;
  site->pos4 = fourth;
  site->labelOffset[0] = SITE_OFFSET_ANEW;
  std::memcpy(site->key, key, sizeof key);
  site->flags = static_cast<unsigned char>(siteFlags);
  site->kind = kind;
  site->ftclass = static_cast<unsigned char>(flags);
  site->color = static_cast<unsigned char>(color);
  if (!r.neutral)
    for (int i = 1; i < DS_WORDS; i++) site->dsw[i] = words[i];
  return true;
}

// Sites per molecule, appended in file order: -1 names the next molecule,
// any other negative count ends the section.
bool readSites(In& in, Record& r) {
  std::vector<S_SWFT**> tails;
  for (S_ML* ml : r.mols) {
    S_SWFT** t = &ml->sites;
    while (*t) t = &(*t)->next;
    tails.push_back(t);
  }
  int m = molRefIndex(in, r);
  while (in.ok) {
    int c = in.i4();
    if (!in.ok) break;
    if (c == -1) {
      m = molRefIndex(in, r);
      continue;
    }
    if (c < 0) break;
    if (!readSite(in, r, c, &tails[static_cast<size_t>(m)])) return false;
  }
  return in.ok;
}

void setAtomProperties(S_AT* at, const unsigned char* q) {
  at->stereo = static_cast<uint16_t>(q[0] << 8 | q[1]);
  at->uVal = loadF4(q + 2);
}

void readProperties(In& in, Record& r) {
  S_OB* ob = r.ob;
  for (float& v : ob->props) v = in.f4();
  float ip = in.f4();
  ob->intProp = std::isnan(ip) || ip >= 2147483648.0f || ip < -2147483648.0f
                    ? 0 : static_cast<int32_t>(ip);
  // The atoms' part follows the molecules' and residues' values. With the
  // atom loop in index order, a residue's atoms are set with the residue,
  // while its block is in cache.
  const unsigned char* atomPart = nullptr;
  long long before = static_cast<long long>(r.mols.size()) * sizeof(S_ML::props) + 12LL * r.res.size();
  if (r.indexOrder && in.left() - before >= 6LL * r.nAtoms) atomPart = in.p + before;
  // Residues lie in the table in molecule order.
  size_t j = 0;
  for (S_ML* ml : r.mols) {
    for (float& v : ml->props) v = in.f4();
    for (; j < r.res.size() && r.res[j]->ml == ml; j++) {
      S_RE* re = r.res[j];
      re->uVal = in.f4();
      re->vVal = in.f4();
      float w = in.f4();
      if (r.version <= 53) {
        re->values[3] = hundredths(w);
        w = 0.0f;
      }
      re->wVal = w;
      if (!atomPart) continue;
      int end = j + 1 < r.res.size() ? r.resFirstAtom[j + 1] : r.nAtoms;
      for (int k = r.resFirstAtom[j]; k < end; k++) setAtomProperties(r.atoms[k], atomPart + 6LL * k);
    }
  }
  if (atomPart) in.p = atomPart + 6LL * r.nAtoms;
  else perAtom(in, r.order(), 6, setAtomProperties);
}

// Runs an extras reader of the input buffer at the cursor's position.
bool readExtra(In& in, bool (*reader)(void*), void* node) {
  if (!in.ok) return false;
  sh->gbfipo = reinterpret_cast<char*>(const_cast<unsigned char*>(in.p));
  bool ok = reader(node);
  const unsigned char* at = reinterpret_cast<const unsigned char*>(sh->gbfipo);
  if (!ok || !at || at < in.p || at > in.end) return in.ok = false;
  in.p = at;
  return true;
}
bool atomExtra(void* n) { return bmrd_atex_at(static_cast<S_AT*>(n)); }
bool resExtra(void* n) { return bmrd_atex_re(static_cast<S_RE*>(n)); }
bool molExtra(void* n) { return bmrd_atex_ml(static_cast<S_ML*>(n)); }
bool obExtra(void* n) { return bmrd_atex_ob(static_cast<S_OB*>(n)); }

// index/extra pairs of one level
template <typename T>
void readExtras(In& in, const std::vector<T*>& table, bool (*reader)(void*)) {
  int k = in.count(4);
  for (int i = 0; i < k && in.ok; i++) {
    int index = in.i4();
    if (!in.ok || index < 0 || index >= static_cast<int>(table.size())) {
      in.ok = false;
      return;
    }
    readExtra(in, reader, table[index]);
  }
}

// The type bytes of extra bonds (full objects): atom index and word; the
// bytes of entries the atom's list does not have are dropped.
bool readExtraBondTypes(In& in, Record& r) {
  if (!r.full) return in.ok = false;
  int k = in.count(8);
  for (int i = 0; i < k && in.ok; i++) {
    S_AT* at;
    if (!atomRef(in, r, &at) || !at) return in.ok = false;
    uint32_t word = static_cast<uint32_t>(in.i4());
    int n = 0;
    while (n < 4 && at->vk->c2 && at->vk->c2[n]) n++;
    at->vk->c2ty = n == 4 ? word : word & ((1u << (8 * n)) - 1u);
  }
  return in.ok;
}

bool readOptional(In& in, Record& r) {
  S_OB* ob = r.ob;
  if (r.mask & 0x4 && !r.columnsRead)
    perAtom(in, r.order(), 4, [](S_AT* at, const unsigned char* q) { at->occ = loadF4(q); });
  if (r.mask & 0x8 && !r.columnsRead)
    perAtom(in, r.order(), 4, [](S_AT* at, const unsigned char* q) { at->bfac = loadF4(q); });
  if (r.mask & 0x10 && !r.columnsRead) {
    perAtom(in, r.order(), 4, [](S_AT* at, const unsigned char* q) {
      at->charge = loadF4(q);
      if (at->vk) at->vk->chargeCopy = at->charge;
    });
  }
  if (r.mask & 0x40 && !readDisplay(in, r)) return false;
  if (r.mask & 0x80 && !readSites(in, r)) return false;
  if (r.mask & 0x100) {
    // The residue table is in molecule order.
    for (S_RE* re : r.res) {
      if (r.version >= 54) {
        for (int16_t& v : re->values) v = static_cast<int16_t>(in.s2());
      } else {
        for (int i = 0; i < 3; i++) re->values[i] = hundredths(in.f4());
      }
    }
  }
  if (r.mask & 0x400) readProperties(in, r);
  if (r.version >= 59 && r.mask & 0x40) {
    // The shown planes at the time of writing.
    int shown = in.u1();
    if (!in.ok) return false;
    r.shown = static_cast<unsigned>(shown);
    if (sh->ext && !r.neutral) sh->ext->gfPlanesOn = static_cast<unsigned char>(shown);
  }
  if (r.mask & 0x20000) {
    int size = in.count(1);
    if (!in.ok) return false;
    S_COMPRESSED_AK* st = NEW0(S_COMPRESSED_AK);
    if (!st) return in.ok = false;
    ob->storedStack = st;
    if (size > 0) {
      st->bytes = NNEW(char, size);
      if (!st->bytes) return in.ok = false;
      in.raw(st->bytes, size);
      st->size = size;
    }
  }
  if (r.mask & 0x40000) {
    perAtom(in, r.order(), 4, [ob](S_AT* at, const unsigned char* q) {
      uint32_t m = load4(q);
      at->selMask = m;
      at->re->selMask |= m;
      at->re->ml->selMask |= m;
      ob->selMask |= m;
    });
  }
  if (r.mask & (0x80000 | 0x400000) && !r.full) return in.ok = false;
  if (r.mask & 0x80000) {
    for (S_AT* at : r.order()) {
      at->vk->tNum = static_cast<uint16_t>(in.s2());
      at->vk->aNum = static_cast<uint16_t>(in.s2());
      at->vk->bNum = static_cast<uint16_t>(in.s2());
    }
  }
  if (r.mask & 0x100000) {
    // Equal-variable groups are checked and passed over.
    int g = in.count(8);
    for (int i = 0; i < g && in.ok; i++) {
      int n = in.count(4);
      in.i4();
      S_AT* member;
      for (int j = 0; j < n && in.ok; j++) atomRef(in, r, &member);
    }
  }
  if (r.mask & 0x200000) readExtras(in, r.order(), atomExtra);
  if (r.mask & 0x400000) {
    int k = in.count(16);
    for (int i = 0; i < k && in.ok; i++) {
      S_AT* at;
      if (!atomRef(in, r, &at) || !at) return in.ok = false;
      for (float& v : at->vk->tetherPoint) v = in.f4();
    }
  }
  if (r.mask & 0x800000) {
    if (!in.need(4LL * static_cast<long long>(r.res.size()))) return false;
    for (S_RE* re : r.res) {
      re->ribbonColor = in.p[0];
      re->baseColor = in.p[1];
      re->resLabelColor = in.p[2];
      in.p += 4;
    }
  }
  if (r.mask & 0x1000000) in.i4();
  if (r.mask & 0x2000000) {
    int size = in.count(1);
    if (!in.ok) return false;
    ob->preview = new KivString(reinterpret_cast<const char*>(in.p), size);
    in.p += size;
  }
  if (r.mask & 0x4000000) {
    readExtras(in, r.res, resExtra);
    readExtras(in, r.mols, molExtra);
    if (in.i4() != 0) readExtra(in, obExtra, ob);
  }
  if (r.mask & 0x8000000 && !readExtraBondTypes(in, r)) return false;
  return in.ok;
}

// Frees the half-built object's tree, extras and stack; the record stays.
void emptyObject(S_OB* ob) { dtObject(ob, KF_local); }

// Takes an object that could not be completed out of the shell chain again
// (it is the chain's last) and empties it; the caller frees the record.
void leaveShell(S_OB* ob, bool entered, S_OB* previous) {
  if (entered) {
    S_OB* before = nullptr;
    for (S_OB* o = sh->firstObject; o && o != ob; o = o->next) before = o;
    if (before) before->next = nullptr;
    else sh->firstObject = nullptr;
    sh->lastObject = before;
  }
  sh->cuob = previous;
  emptyObject(ob);
  if (entered) countObject();
}

bool readBody(In& in, Record& r, int* counts, const char* name, unsigned long long flags,
              int* length) {
  if (!readHeader(in, r, name, flags, length)) return false;
  S_OB* ob = r.ob;
  std::string letters;
  if (r.mask & 0x10000) {
    int m = in.count(1);
    if (!in.ok) return false;
    letters.assign(reinterpret_cast<const char*>(in.p), static_cast<size_t>(m));
    in.p += m;
  }
  ob->selMask = 1;
  int nMol = in.i4();
  int nRes = in.i4();
  int nAtoms = in.i4();
  // Each molecule, residue and atom entry takes at least 7, 23 and 47 bytes.
  if (!in.ok || nMol < 0 || nRes < 0 || nAtoms < 0 ||
      7LL * nMol + 23LL * nRes + 47LL * nAtoms > in.left()) {
    return in.ok = false;
  }
  if (counts) {
    counts[1] += nMol;
    counts[2] += nRes;
    counts[3] += nAtoms;
  }
  S_ML** tail = &ob->firstMol;
  for (int i = 0; i < nMol && in.ok; i++) {
    S_ML* ml = NEW0(S_ML);
    if (!ml) return in.ok = false;
    ml->ob = ob;
    *tail = ml;
    tail = &ml->next;
    r.mols.push_back(ml);
    if (static_cast<size_t>(i) < letters.size()) ml->type = letters[static_cast<size_t>(i)];
    readMolecule(in, r, ml);
  }
  r.atoms.reserve(static_cast<size_t>(nAtoms));
  if (!in.ok || !readResidues(in, r, nMol, nRes, nAtoms)) return false;
  resolveTypes(r);
  if (!readAtoms(in, r)) return false;
  if (!readOptional(in, r)) return false;
  if (r.planeSection && !r.neutral) combineDisplay(r);
  if (r.planeSection && counts) counts[0] = 0;
  return true;
}

// One record of an older layout through its reader; the read position
// follows what was read, and the counts take its molecules, residues and
// atoms as they do a current record's.
int readLegacy(S_OB* ob, In* in, int version, const char* name, int* counts,
               int (*reader)(S_OB*, const char**, const char*, int, const char*)) {
  const char* p = reinterpret_cast<const char*>(in->p);
  int ok = reader(ob, &p, reinterpret_cast<const char*>(in->end), version, name);
  sh->gbfipo = const_cast<char*>(p);
  if (ok && counts) {
    for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      counts[1]++;
      for (const S_RE* re = ml->firstRes; re; re = re->next) {
        counts[2]++;
        for (const S_AT* at = re->firstAtom; at && at->re == re; at = at->next) counts[3]++;
      }
    }
  }
  return ok;
}

// Atom code whose bonds survive a partial read.
const int kKeptBondCode = 301;

// The selection of a partial read: "a_" + text, a leading single digit in
// brackets (an object name may not start with one), ending with '/'.
std::string partialSelection(const char* text) {
  std::string sel = "a_";
  if (std::isdigit(static_cast<unsigned char>(text[0])) &&
      !std::isdigit(static_cast<unsigned char>(text[1]))) {
    sel += '[';
    sel += text[0];
    sel += ']';
    sel += text + 1;
  } else {
    sel += text;
  }
  if (sel.back() != '/') sel += '/';
  return sel;
}

// Keeps only the atoms of a Cartesian object in the selection: the others
// go with their bonds (except bonds to atoms of the kept code), and so do
// the residues and molecules they leave empty; the count record follows.
bool trimToSelection(S_OB* ob, int* counts, const char* text) {
  std::string sel = partialSelection(text);
  std::vector<char> buf(sel.begin(), sel.end());
  buf.push_back(0);
  int slot = -1;
  if (!vkSelect(buf.data(), &slot)) return false;
  uint32_t bit = slotBit(slot);
  std::vector<S_AT*> doomed;
  for (S_AT* at = obFirstAtom(ob); at; at = at->next)
    if (!(at->selMask & bit)) doomed.push_back(at);
  bool trace = settingOn("l_bug");
  UndoClearOnce once;
  for (S_AT* at : doomed) {
    for (int k = 0; at->nb && at->nb[k];) {
      S_AT* partner = at->nb[k];
      if (partner->code == &sh->atomCodes[kKeptBondCode]) {
        k++;
        continue;
      }
      if (trace) wrou("%s %s\n", at->name, partner->name);
      if (!mkDtBond(at, partner, 1, nullptr, BF_DELETE)) k++;
    }
    dtAtom(at);
  }
  if (counts) counts[3] -= static_cast<int>(doomed.size());
  for (S_ML* ml = ob->firstMol; ml;) {
    S_ML* next = ml->next;
    int gone = dtEmptyResidues(ml, 0);
    if (counts) counts[2] -= gone;
    if (!ml->firstRes) {
      dtMolecule(ml, KF_object);
      if (counts) counts[1]--;
    }
    ml = next;
  }
  if (!ob->firstMol) {
    wrer("[2387] no atoms selected (%s) in file  \"%s\"", sel.c_str(), sh->gbfina);
    return false;
  }
  return true;
}

// The name of an object read goes to the end of S_out, and i_out counts it.
void noteObjectRead(const S_OB* ob) {
  int type = 0;
  S_VASTAY* names = static_cast<S_VASTAY*>(fnimnaValue("S_out", &type));
  if (names && type == WD_SARRAY) {
    char** pt = static_cast<char**>(realloc(names->pt, sizeof(char*) * (static_cast<size_t>(names->size) + 1)));
    char* copy = pt ? msncpy(ob->name, -1) : nullptr;
    if (pt) names->pt = pt;
    if (copy) names->pt[names->size++] = copy;
  }
  S_VAII* count = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (count && type == WD_INTEGER) count->value++;
}

}  // namespace

// Each linked molecule takes the sequence variable of its stored name, then
// the alignment of its name when that holds the sequence; names without
// such a variable link to none.
void resolveLinks(const Record& r) {
  for (const Record::Link& k : r.links) {
    k.ml->seq = fnLinkedSeq(k.seq.c_str());
    k.ml->ali = fnLinkedAli(k.ali.c_str(), k.ml);
  }
}

int rdObject(S_OB* ob, int* counts, const char* name, int* recordLength, int* mask,
             unsigned long long flags) {
  if (!ob || !sh || !sh->gbfipo) return 0;
  int magic = counts ? counts[0] : VEK_OBJECT_MAGIC;
  In in{reinterpret_cast<const unsigned char*>(sh->gbfipo),
        reinterpret_cast<const unsigned char*>(sh->gbfibf + sh->gbfiln)};
  const unsigned char* start = in.p - 4;  // the magic precedes the read position
  Record r;
  r.ob = ob;
  r.neutral = (flags & KF_none) != 0;
  // The old form has no version byte.
  if (magic >= VEK_OLD_MAGIC_FIRST && magic <= VEK_OLD_MAGIC_LAST)
    return readLegacy(ob, &in, VEK_OLD_MAGIC_LAST - magic, name, counts, rdOldObject);
  r.version = in.u1();
  if (in.ok && magic == VEK_OBJECT_MAGIC && r.version < 50)
    return readLegacy(ob, &in, r.version, name, counts, rdShortObject);
  bool known = in.ok && magic == VEK_OBJECT_MAGIC;
  if (known && r.version > VEK_OBJECT_VERSION) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> ob-file (v.%d) was created with newer VEK binary. Newer fields may be "
             "skipped. The running version is %d\n",
             r.version, VEK_OBJECT_VERSION);
    r.version = VEK_OBJECT_VERSION;
  }
  int length = 0;
  if (!known || !readBody(in, r, counts, name, flags, &length)) {
    sh->gbfipo = reinterpret_cast<char*>(const_cast<unsigned char*>(in.p));
    emptyObject(ob);
    if (r.refused) {
      copyField(ob->name, sizeof ob->name, "q");
      return 0;
    }
    wrer("[2409] while reading VEK-object (or stripped object) from file %s", sh->gbfina);
    return 0;
  }
  sh->gbfipo = reinterpret_cast<char*>(const_cast<unsigned char*>(in.p));
  resolveLinks(r);
  if (recordLength) *recordLength = length;
  if (mask) *mask = static_cast<int>(r.mask);
  long long d = (in.p - start) - static_cast<long long>(length);
  if (d != 0 && settingOn("l_warn")) {
    if (d < 0)
      wrwarn(" Warning> [272] %d bytes skipped. Possible information loss. Use a newer VEK "
             "version.\n", static_cast<int>(-d));
    else
      wrwarn(" Warning> [272] VEK object record is %d bytes shorter than expected. Hmm..  "
             "something is wrong.\n", static_cast<int>(d));
  }
  return 1;
}

int rdObjectZZ(S_OB* ob, int* counts, const char* selection, const char* name,
               int* recordLength, int* mask, unsigned long long flags) {
  unsigned long long readFlags = flags & (KF_local | KF_none | KF_name);
  if (!rdObject(ob, counts, name, recordLength, mask, readFlags)) return 0;
  S_OB* previous = sh->cuob;
  S_OB* before = sh->lastObject;  // the chain was counted up to it
  bool entered = !(flags & KF_local);
  if (entered) {
    if (sh->lastObject && sh->lastObject->next) {
      wroug("vek-absurd: last object is not the last one.\n");
      emptyObject(ob);
      return 0;
    }
    if (sh->lastObject) sh->lastObject->next = ob;
    else sh->firstObject = ob;
    sh->lastObject = ob;
    sh->cuob = ob;
  }
  if (ob->type == 0) {
    // The record holds the tree only: tree links, bond lists, the
    // restraints of extra bonds and the derived topology are rebuilt.
    if (selection && *selection)
      wrwarn(" Warning> [266] cannot partially (a_%s) read VEK object\n", selection);
    mkadat(ob);
    if (!mkboli(ob, 4, nullptr) || !rrssbo(ob) || !vkzzob(ob, flags & ZZ_KEEP_CURRENT)) {
      leaveShell(ob, entered, previous);
      return 0;
    }
  } else if (entered) {
    // Only the object appended is counted: reading many records stays
    // linear in their size.
    countAppendedObject(ob, before);
    if (selection && *selection) {
      if (!trimToSelection(ob, counts, selection)) {
        leaveShell(ob, entered, previous);
        return 0;
      }
      countAppendedObject(ob, before);
    }
  }
  if (settingOn("l_info")) wrou(" Info> a_%s. \"%s\"\n", ob->name, ob->remark ? ob->remark : "");
  noteObjectRead(ob);
  return 1;
}

int rdObjectHead(S_OB_* ob, const char* p, const char* end, int counts[3]) {
  if (!ob || !p || !end) return 0;
  In in{reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end)};
  Record r;
  r.ob = ob;
  r.version = in.u1();
  int length = 0;
  if (!in.ok || r.version < 50 || !readHeader(in, r, nullptr, KF_local, &length)) return 0;
  if (r.mask & 0x10000) in.skip(in.count(1));
  for (int i = 0; i < 3; i++) counts[i] = in.i4();
  return in.ok ? 1 : 0;
}

S_OB* fnob(const char* name) {
  if (!name || !*name || !sh) return nullptr;
  std::string key = name;
  if (key.compare(0, 2, "a_") == 0) {
    key = key.substr(2);
    size_t dot = key.find('.');
    if (dot != std::string::npos) key.resize(dot);
  }
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (key == ob->name) return ob;
  }
  return nullptr;
}
