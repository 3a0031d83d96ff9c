// The binary form of pair-distance sets: a set chunk holding the object
// slots and the pairs, each in a chunk of its own, as project files, table
// columns and slides store them; both the current layout (version 2) and
// the older one (version 1, a kind in every pair chunk). Every chunk
// begins with its body length and its reader skips what it does not know,
// so later fields may be appended. The bytes come from files and pages:
// every packed count is checked against the bytes left before anything is
// sized, and a set that does not read leaves the set read into unchanged.
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/io/ubinstream.h"
#include "engine/objects/grob/grobgraph.h"  // BinSizeTag
#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/nametable.h"  // settingReal
#include "engine/shell/vars/vkvars.h"

namespace pairdistbin {

const int kOldFormatCode = 34;
const unsigned int kVersion = 2;
const unsigned int kOldVersion = 1;
const unsigned int kMaxKind = ADIST_DRESTRAINT;
// The fewest bytes a stored element can take: an object chunk (length,
// version, null name, two counts), a pair chunk (length, version, five
// scalars, empty atom and mask counts, empty label chunk), an atom record
// and a mask word. Counts that would need more than is left are refused
// before the vectors are sized.
const int kMinObjectChunk = 8 + 4 + 1 + 4 + 4;
const int kMinPairChunk = 8 + 2 + 20 + 1 + 1 + 8;
const int kMinAtomRecord = 4;
const int kMaskWord = 4;

// Distances and hydrogen bonds store exactly two atoms, without a count.
bool twoAtoms(int kind) { return kind == ADIST_DISTANCE || kind == ADIST_HBOND; }

// The atoms a member of a set of the kind joins; a member with fewer
// cannot be drawn or measured and is refused. Groups take any number.
int atomsOfKind(int kind) {
  switch (kind) {
    case ADIST_ANGLE: return 3;
    case ADIST_TORSION: return 4;
    case ADIST_DRESTRAINT: return 2;
    default: return 0;
  }
}

template <class T>
bool writeCount(OBinStream* os, const GVector<T>& v) {
  return v.isNull() ? os->writePackedNull() : os->writePackedLength(v.size());
}

// A packed count of elements of at least `least` bytes each: *isNull for
// the packed null, false for a count the bytes left cannot hold.
bool readCount(IBinStream* is, int least, int* n, bool* isNull) {
  if (!is->readPackedLength(*n, isNull)) return false;
  return *n >= 0 && *n <= is->bytesLeft() / least;
}

bool writeAtoms(OBinStream* os, const GVector<AtomDescr>& atoms, int kind) {
  if (twoAtoms(kind)) {
    // A member short of atoms stores empty references in their place.
    const AtomDescr none;
    for (int k = 0; k < 2; k++)
      if (!(k < atoms.size() ? atoms[k] : none).writeBinary(os)) return false;
    return true;
  }
  if (!writeCount(os, atoms)) return false;
  for (const AtomDescr& d : atoms)
    if (!d.writeBinary(os)) return false;
  return true;
}

bool readAtoms(IBinStream* is, int kind, GVector<AtomDescr>* atoms) {
  int n = 2;
  bool isNull = false;
  if (!twoAtoms(kind) && !readCount(is, kMinAtomRecord, &n, &isNull)) return false;
  if (isNull) {
    if (atomsOfKind(kind) > 0) return false;
    *atoms = GVector<AtomDescr>();
    return true;
  }
  if (n < atomsOfKind(kind)) return false;
  GVector<AtomDescr> read(n);
  for (int k = 0; k < n; k++)
    if (!read.r(k).readBinary(is)) return false;
  *atoms = read;
  return true;
}

bool writeMasks(OBinStream* os, const GVector<unsigned int>& masks) {
  if (!writeCount(os, masks)) return false;
  for (unsigned int w : masks)
    if (!os->write4(w)) return false;
  return true;
}

// The stored plane masks; word 0, when not 0, is the pair's display mask.
// A vector shorter than the plane words is padded with zeros, so that the
// display's reads of a plane's word stay inside it.
bool readMasks(IBinStream* is, AtomPair* p) {
  int n = 0;
  bool isNull = false;
  if (!readCount(is, kMaskWord, &n, &isNull)) return false;
  GVector<unsigned int> masks(n > PAIRDIST_PLANE_WORDS ? n : PAIRDIST_PLANE_WORDS, 0u);
  for (int k = 0; k < n; k++)
    if (!is->read4(masks.r(k))) return false;
  p->planeMasks = masks;
  if (masks[0] != 0) p->gfMask = masks[0];
  return true;
}

bool readRestraint(IBinStream* is, AtomPair* p) {
  return is->read1(p->restraintType) && is->read4(p->upperBound) && is->read4(p->lowerBound) &&
         is->read4(p->weight);
}

}  // namespace pairdistbin

namespace pdb = pairdistbin;


// ---- atom records, object slots, pairs

bool AtomDescr::writeBinary(OBinStream* os) const {
  if (!os->write4(obIndex)) return false;
  if (obIndex >= 0) return os->write4(atomIndex);
  if (obIndex == -1) return os->write8(xyz[0]) && os->write8(xyz[1]) && os->write8(xyz[2]);
  return true;
}

bool AtomDescr::readBinary(IBinStream* is) {
  *this = AtomDescr();
  if (!is->read4(obIndex)) return false;
  if (obIndex >= 0) return is->read4(atomIndex);
  if (obIndex == -1) return is->read8(xyz[0]) && is->read8(xyz[1]) && is->read8(xyz[2]);
  return true;
}

bool ZPDObjInfo::writeBinary(OBinStream* os) const {
  BinSizeTag chunk;
  return chunk.write8BeginChunk(os) && os->write4(1u) && name.writeBinary(os) && os->write4(nAtoms) &&
         os->write4(nMols) && chunk.update8EndChunk(os);
}

bool ZPDObjInfo::readBinary(IBinStream* is) {
  BinSizeTag chunk;
  unsigned int version = 0;
  if (!chunk.read8BeginChunk(is) || !is->read4(version) || version > 1) return false;
  return name.readBinary(is) && is->read4(nAtoms) && is->read4(nMols) && chunk.moveToEnd(is);
}

bool AtomPair::writeBinary(OBinStream* os, int kind, bool withKind) const {
  BinSizeTag chunk;
  if (!chunk.write8BeginChunk(os) || !os->write2(static_cast<unsigned short>(1))) return false;
  if (withKind && !os->write2(static_cast<unsigned short>(kind))) return false;
  if (!os->write4(pairLineWidth) || !os->write4(ballRadius) || !os->write4(ballPeriod) || !os->write4(color) ||
      !os->write4(flags) || !pdb::writeAtoms(os, atoms, kind) || !pdb::writeMasks(os, planeMasks) ||
      !Vek2DLabel::writeBinary(os, label.record(), 0))
    return false;
  if ((flags & APB_RESTRAINT) && !(os->write1(restraintType) && os->write4(upperBound) &&
                                   os->write4(lowerBound) && os->write4(weight)))
    return false;
  return chunk.update8EndChunk(os);
}

bool AtomPair::readBinary(IBinStream* is, int kind) {
  BinSizeTag chunk;
  unsigned short version = 0;
  if (!chunk.read8BeginChunk(is) || !is->read2(version) || version > 1) return false;
  if (!is->read4(pairLineWidth) || !is->read4(ballRadius) || !is->read4(ballPeriod) || !is->read4(color) ||
      !is->read4(flags) || !pdb::readAtoms(is, kind, &atoms) || !pdb::readMasks(is, this) || !label.readBinary(is))
    return false;
  if ((flags & APB_RESTRAINT) && !pdb::readRestraint(is, this)) return false;
  return chunk.moveToEnd(is);
}

bool AtomPair::readBinary_oldfmt(IBinStream* is, int* kind) {
  BinSizeTag chunk;
  unsigned short version = 0, k = 0;
  float discarded = 0;
  if (!chunk.read8BeginChunk(is) || !is->read2(version) || version != 1 || !is->read2(k) || k > pdb::kMaxKind)
    return false;
  *kind = k;
  // The older line width, ball radius and ball period are not used: the
  // pair takes the defaults of today's drawing.
  for (int i = 0; i < 3; i++)
    if (!is->read4(discarded)) return false;
  pairLineWidth = 1.0f;
  ballRadius = 1.0f;
  ballPeriod = static_cast<float>(settingReal("GRAPHICS.hbondBallPeriod", 1.2));
  if (!is->read4(color) || !is->read4(flags) || !pdb::readAtoms(is, k, &atoms) || !pdb::readMasks(is, this) ||
      !label.readBinary(is))
    return false;
  // The older writer stores restraint values as today's does; they are
  // taken when the chunk holds them, so restraints keep their bounds.
  const int64_t restraintBytes = 1 + 3 * 4;
  if ((flags & APB_RESTRAINT) && chunk.end() - is->position() >= restraintBytes && !pdb::readRestraint(is, this))
    return false;
  return chunk.moveToEnd(is);
}

// ---- the set

bool VekPairDist::writeBinary(OBinStream* os, int format) const {
  const bool old = format == pdb::kOldFormatCode;
  BinSizeTag chunk;
  if (!chunk.write8BeginChunk(os) || !os->write4(old ? pdb::kOldVersion : pdb::kVersion)) return false;
  if (!old && !os->write4(static_cast<unsigned int>(type))) return false;
  if (!pdb::writeCount(os, objects)) return false;
  for (const ZPDObjInfo& o : objects)
    if (!o.writeBinary(os)) return false;
  if (!pdb::writeCount(os, pairs)) return false;
  for (const AtomPair& p : pairs)
    if (!p.writeBinary(os, type, old)) return false;
  return chunk.update8EndChunk(os);
}

bool VekPairDist::readBinary(IBinStream* is) {
  BinSizeTag chunk;
  unsigned int version = 0, kind = type;
  if (!chunk.read8BeginChunk(is) || !is->read4(version) || version > pdb::kVersion) return false;
  if (version == pdb::kVersion && (!is->read4(kind) || kind > pdb::kMaxKind)) return false;

  int n = 0;
  bool isNull = false;
  GVector<ZPDObjInfo> slots;
  if (!pdb::readCount(is, pdb::kMinObjectChunk, &n, &isNull)) return false;
  if (!isNull) {
    slots = GVector<ZPDObjInfo>(n);
    for (int i = 0; i < n; i++)
      if (!slots.r(i).readBinary(is)) return false;
  }

  GVector<AtomPair> members;
  if (!pdb::readCount(is, pdb::kMinPairChunk, &n, &isNull)) return false;
  if (!isNull) {
    members = GVector<AtomPair>(n);
    if (version < pdb::kVersion) kind = ADIST_DISTANCE;
    for (int i = 0; i < n; i++) {
      AtomPair& p = members.r(i);
      if (version == pdb::kVersion) {
        p.gfMask = defaultGfMask(static_cast<int>(kind));
        if (!p.readBinary(is, static_cast<int>(kind))) return false;
        continue;
      }
      int own = 0;
      if (!p.readBinary_oldfmt(is, &own)) return false;
      if (i == 0) kind = static_cast<unsigned int>(own);
      // Each older chunk names its own kind; a member short of the atoms
      // its set's kind joins is refused as in the current layout.
      if (p.atoms.size() < pdb::atomsOfKind(static_cast<int>(kind))) return false;
      if (p.gfMask == 0) p.gfMask = defaultGfMask(static_cast<int>(kind));
    }
  } else if (version < pdb::kVersion) {
    kind = ADIST_DISTANCE;
  }
  if (!chunk.moveToEnd(is)) return false;

  // Only a whole set replaces the old contents.
  clear();
  type = static_cast<AdistType>(kind);
  objects = slots;
  pairs = members;
  savedAtomNames = GVector<KivStringVector>();
  rebuildObjHash();
  cacheValid = false;
  return true;
}

// ---- the parray item of kind 16

char* pairdist_as_bin(const void* item, unsigned int* length, int format) {
  OBinStream os;
  if (!item || !static_cast<const VekPairDist*>(item)->writeBinary(&os, format)) return nullptr;
  char* out = static_cast<char*>(std::malloc(static_cast<size_t>(os.length()) + 1));
  if (!out) return nullptr;
  std::memcpy(out, os.c_str(), static_cast<size_t>(os.length()));
  *length = static_cast<unsigned int>(os.length());
  return out;
}

void* pairdist_from_bin(const char* bytes, unsigned int length, unsigned int* consumed, const char*) {
  if (!bytes || length == 0) return nullptr;
  IBinStream is(bytes, static_cast<int64_t>(length));
  VekPairDist* set = new (std::nothrow) VekPairDist();
  if (!set) return nullptr;
  if (!set->readBinary(&is)) {
    delete set;
    return nullptr;
  }
  if (consumed) *consumed = static_cast<unsigned int>(is.position());
  return set;
}
