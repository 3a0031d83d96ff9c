// The binary forms of sequences and sites: the sequence record (version,
// size, codes, alphabet byte, texts, site list), the site list alone, the
// site record of versions 1 and 2 and the extras of the per-residue kinds.
// Records come from project files and streamed pages: every count is
// checked against the bytes that remain before anything is sized from it,
// a sized record is read within its size, and what the walks and the
// per-residue sites rely on (points in order, no point inside a covered
// span, one kind per segment, one value per covered position) is checked
// before a record is accepted.
#include <cstdint>  // for int64_t

#include "base/io/ubinstream.h"
#include "base/values/kivcolor.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/residuesites.h"
#include "engine/sequence/align/sequence.h"

namespace sequence_binary_cpp {

// Record versions.
const int kNullSequence = 0;
const int kSequence = 1;
const int kSiteShort = 1;
const int kSiteFull = 2;

// The shortest site record: kind, version, null texts, null points and one
// byte of gap flags.
const int64_t kMinSiteBytes = 5;

// A byte vector: packed length and the raw bytes, or packed null.
template <class V>
bool writeByteVector(OBinStream* s, const V& v) {
  if (v.isNull()) return s->writePackedNull();
  int n = v.size();
  if (!s->writePackedLength(n)) return false;
  return n == 0 || s->writeBytes(n, reinterpret_cast<const char*>(v.data()));
}

template <class V>
bool readByteVector(IBinStream* s, V& v) {
  int n = 0;
  bool isNull = false;
  if (!s->readPackedLength(n, &isNull)) return false;
  if (isNull) {
    v.destroy();
    return true;
  }
  if (n < 0 || n > s->bytesLeft()) return false;
  V bytes(n);
  if (n > 0 && s->sgetn(reinterpret_cast<char*>(bytes.refData()), n) != n) return false;
  v = bytes;
  return true;
}

// The int64 placeholder of a record size; where its body begins.
bool beginSized(OBinStream* s, long& sizeAt, long& bodyAt) {
  sizeAt = s->length();
  if (!s->write8(0UL)) return false;
  bodyAt = s->length();
  return true;
}

bool endSized(OBinStream* s, long sizeAt, long bodyAt) {
  long end = s->length();
  if (end < bodyAt) return false;
  return s->modify8(sizeAt, static_cast<unsigned long>(end - bodyAt));
}

// The body of a sized record as a stream of its own, so that nothing in it
// reads beyond its size; false when the size passes the input.
bool sizedBody(IBinStream* s, IBinStream& body, unsigned long& size) {
  if (!s->read8(size) || size > static_cast<unsigned long>(s->bytesLeft())) return false;
  body = IBinStream(s->next, static_cast<int64_t>(size));
  return true;
}

ASite* newSiteOfKind(int kind) {
  switch (kind) {
    case ASite::Plain: return new ASite(ASite::Plain);
    case ASite::SStruct: return new ASite_SStruct();
    case ASite::Surface: return new ASite_Surface();
    case ASite::Site3D: return new ASite_3D();
    case ASite::Domain: return new ASite_Domain();
    case ASite::Comment: return new ASite_Comment();
    default: return nullptr;
  }
}

bool writeColors(OBinStream* s, const GVector<KivColor>& colors) {
  if (colors.isNull()) return s->writePackedNull();
  if (!s->writePackedLength(colors.size())) return false;
  for (const KivColor& c : colors)
    if (!c.writeBinary4(s)) return false;
  return true;
}

bool readColors(IBinStream* s, GVector<KivColor>& colors) {
  int n = 0;
  bool isNull = false;
  if (!s->readPackedLength(n, &isNull)) return false;
  if (isNull) {
    colors.destroy();
    return true;
  }
  if (n < 0 || n > s->bytesLeft() / 4) return false;
  GVector<KivColor> read(n);
  KivColor* p = read.refData();
  for (int i = 0; i < n; ++i)
    if (!p[i].readBinary4(s)) return false;
  colors = read;
  return true;
}

}  // namespace sequence_binary_cpp

using namespace sequence_binary_cpp;

// ---- sequence record ----

bool Sequence::writeBinary(OBinStream* s) const {
  if (codes.isNull()) return s->write4(kNullSequence);
  long sizeAt = 0, bodyAt = 0;
  if (!s->write4(kSequence) || !beginSized(s, sizeAt, bodyAt)) return false;
  if (!writeByteVector(s, codes) || !alphabet->describeBinary(s) || !texts.writeBinary(s) ||
      !writeBinarySites(s))
    return false;
  return endSized(s, sizeAt, bodyAt);
}

bool Sequence::readBinary(IBinStream* s) {
  clearSequenceData();
  int version = 0;
  if (!s->read4(version)) return false;
  if (version == kNullSequence) return true;
  if (version != kSequence) return false;
  IBinStream body(s->next, 0);
  unsigned long size = 0;
  if (!sizedBody(s, body, size) || !readByteVector(&body, codes)) return false;
  const Alphabet* a = Alphabet::findByDescriptionBinary(&body);
  if (!a) return false;
  alphabet = a;
  if (!texts.readBinary(&body)) return false;
  texts.resizeDataSafe(TextCount, KivString());
  if (!readBinarySites(&body)) return false;
  return s->skip(static_cast<int64_t>(size));
}

bool Sequence::writeBinarySites(OBinStream* s) const {
  if (!s->write4(sites.size())) return false;
  for (int i = 0; i < sites.size(); ++i)
    if (!sites[i] || !sites[i]->writeBinary(s, 0)) return false;
  return true;
}

// Only complete sites join the list.
bool Sequence::readBinarySites(IBinStream* s) {
  sites.destroy();
  int n = 0;
  if (!s->read4(n) || n < 0 || n > s->bytesLeft() / kMinSiteBytes) return false;
  if (n == 0) return true;
  sites.reserve(n);
  for (int i = 0; i < n; ++i) {
    ASite* site = ASite::createFromBinary(s);
    if (!site) return false;
    sites.append(URefPointer<ASite>(site));
  }
  return true;
}

// ---- site record ----

bool ASite::writeBinary(OBinStream* s, int version) const {
  int v = version == 0 ? kSiteFull : version;
  if (v != kSiteShort && v != kSiteFull) return false;
  if (!s->write1(static_cast<unsigned char>(type)) || !s->write1(static_cast<unsigned char>(v)))
    return false;
  long sizeAt = 0, bodyAt = 0;
  if (v == kSiteFull && !beginSized(s, sizeAt, bodyAt)) return false;
  if (!texts.writeBinary(s) || !writeRangeList(s) || !writeBinaryExtra(s)) return false;
  if (v == kSiteShort) return true;
  if (!writeColors(s, colors) || !s->write4(tag) || !s->write4(number)) return false;
  return endSized(s, sizeAt, bodyAt);
}

ASite* ASite::createFromBinary(IBinStream* s) {
  unsigned char kind = 0;
  if (!s->read1(kind)) return nullptr;
  ASite* site = newSiteOfKind(kind);
  if (site && !site->initFromBinary(s)) {
    delete site;
    site = nullptr;
  }
  return site;
}

bool ASite::initFromBinary(IBinStream* s) {
  unsigned char version = 0;
  if (!s->read1(version) || version > kSiteFull) return false;
  if (version < kSiteFull) return readBody(s, version);
  IBinStream body(s->next, 0);
  unsigned long size = 0;
  if (!sizedBody(s, body, size) || !readBody(&body, version)) return false;
  return s->skip(static_cast<int64_t>(size));
}

bool ASite::readBody(IBinStream* s, int version) {
  if (!texts.readBinary(s) || !readRangeList(s) || !isWellFormed() || !readBinaryExtra(s))
    return false;
  if (version < kSiteFull) return true;
  return readColors(s, colors) && s->read4(tag) && s->read4(number);
}

// ---- extras of the per-residue kinds ----

bool ASite_SStruct::writeBinaryExtra(OBinStream* s) const { return writeByteVector(s, kinds); }

bool ASite_SStruct::readBinaryExtra(IBinStream* s) {
  return readByteVector(s, kinds) && kinds.size() == nSegm();
}

bool ASite_Surface::writeBinaryExtra(OBinStream* s) const { return writeByteVector(s, values); }

bool ASite_Surface::readBinaryExtra(IBinStream* s) {
  return readByteVector(s, values) && values.size() == coveredCount();
}
