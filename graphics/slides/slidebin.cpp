// Binary forms of slides: the slide record (an older core with 32-bit
// counts, newer packed members behind it while the record has bytes
// left), the view records and their bodies, the MolSite extra chunk, the
// image placement record and the GUI parameters block; and the slide
// owner of parray item kind 6. All numbers are little-endian: the record
// sits inside a big-endian project frame that the parray layer writes.
// Records come from downloaded projects: every count is checked against
// the bytes left before anything is sized from it, and every end that a
// size field names is checked against the stream.
#include <cstdint>  // for int64_t
#include <cstdlib>  // for malloc
#include <cstring>  // for memcpy
#include <new>      // for std::nothrow

#include "base/io/ubinstream.h"
#include "base/values/gvectorbin.h"
#include "engine/shell/interp/guistate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "graphics/slides/slide.h"
#include "tables/shell/pitem.h"

namespace slidebin {

// Record sizes of the fixed parts, for the count checks.
enum { ImageAttrBytes = 40, ImageAttrRest = 32 };

// Moves the stream to pos; false when pos lies outside it.
bool seekTo(IBinStream* s, int64_t pos) {
  if (pos < 0 || pos > s->size) return false;
  s->next = s->first + pos;
  return true;
}

// The end of a chunk whose 8-byte size was just read at the stream's
// position; -1 when the size cannot be an offset.
int64_t chunkEnd(IBinStream* s, unsigned long size) {
  if (size > static_cast<unsigned long>(INT64_MAX - s->position())) return -1;
  return s->position() + static_cast<int64_t>(size);
}

// A malloc'd copy of the stream's bytes with their count.
char* takeBytes(const OBinStream& s, unsigned int* length) {
  size_t n = static_cast<size_t>(s.length());
  char* out = static_cast<char*>(malloc(n > 0 ? n : 1));
  if (!out) return nullptr;
  if (n) memcpy(out, s.c_str(), n);
  *length = static_cast<unsigned int>(n);
  return out;
}

// uint32 count, then the elements: the older core's vectors.
template <class T, class W>
bool writeOld(OBinStream* s, const GVector<T>& v, W put) {
  if (!s->write4(static_cast<unsigned int>(v.size()))) return false;
  for (int i = 0; i < v.size(); ++i)
    if (!put(s, v[i])) return false;
  return true;
}

// The count is checked against the bytes left at `width` bytes an element
// before the vector is sized.
template <class T, class R>
bool readOld(IBinStream* s, GVector<T>& v, int width, R get) {
  unsigned int n = 0;
  if (!s->read4(n)) return false;
  if (n > static_cast<uint64_t>(s->bytesLeft()) / width) return false;
  v = GVector<T>(static_cast<int>(n));
  for (unsigned int i = 0; i < n; ++i)
    if (!get(s, v.r(static_cast<int>(i)))) return false;
  return true;
}

bool writeDouble(OBinStream* s, double x) { return s->write8(x); }
bool readDouble(IBinStream* s, double& x) { return s->read8(x); }
bool writeInt(OBinStream* s, int x) { return s->write4(x); }
bool readInt(IBinStream* s, int& x) { return s->read4(x); }
bool writeByte(OBinStream* s, unsigned char x) { return s->write1(x); }
bool readByte(IBinStream* s, unsigned char& x) { return s->read1(x); }

// Resizes to n, new slots value, extra ones dropped.
template <class T>
void sizeTo(GVector<T>& v, int n, const T& value) {
  GVector<T> out(n, value);
  for (int i = 0; i < n && i < v.size(); ++i) out.r(i) = v[i];
  v = out;
}

// A bit set of n bits, bit i set for i below `count`.
KivBitSet firstBits(int n, int count) {
  KivBitSet b(n);
  for (int i = 0; i < n && i < count; ++i) b.setBit(i);
  return b;
}

// A packed element count then a compressed string in new form.
bool writeCounted(OBinStream* s, int count, const KivString& data) {
  return s->writePackedLength(count) && data.writeBinary(s);
}

// The packed count (null leaves both alone and sets *isNull) and the
// string that follows a non-null one.
bool readCounted(IBinStream* s, int* count, KivString* data, bool* isNull) {
  int n = 0;
  if (!s->readPackedLength(n, isNull)) return false;
  if (*isNull) return true;
  if (n < 0) return false;
  *count = n;
  return data->readBinary(s);
}

// A stored frame number truncated toward zero; a value no frame can have
// (not a number, beyond the int range) counts as no frame.
int frameNumber(float f) {
  if (!(f > -2147483648.0f && f < 2147483648.0f)) return -1;
  return static_cast<int>(f);
}

// Bytes left before end (0 once passed). A stored size may claim more than
// the stream holds: only the bytes that are there count, so no count read
// from a damaged slide sizes an allocation beyond them.
int64_t leftBefore(const IBinStream* s, int64_t end) {
  const int64_t stop = end < s->size ? end : s->size;
  int64_t left = stop - s->position();
  return left > 0 ? left : 0;
}

}  // namespace slidebin

using slidebin::leftBefore;

// ---- VekImageAttr

bool VekImageAttr::writeBinary(OBinStream* s) const {
  long at = static_cast<long>(s->length());
  if (!s->write8(0ul) || !s->write4(0) || !s->write4(mode) || !s->write4(x) || !s->write4(y) ||
      !s->write4(reserved) || !s->write4(zoom) || !s->write4(width) || !s->write4(height))
    return false;
  return s->modify8(at, static_cast<unsigned long>(s->length() - at - 8));
}

bool VekImageAttr::readBinary(IBinStream* s) {
  unsigned long size = 0;
  int version = 0;
  if (!s->read8(size)) return false;
  int64_t end = slidebin::chunkEnd(s, size);
  // A size below the fields written would step backwards into them.
  if (end < 0 || size < slidebin::ImageAttrRest) return false;
  if (!s->read4(version) || !s->read4(mode) || !s->read4(x) || !s->read4(y) || !s->read4(reserved) ||
      !s->read4(zoom) || !s->read4(width) || !s->read4(height))
    return false;
  return slidebin::seekTo(s, end);
}

bool writeBinary(OBinStream* s, const VekImageAttr& a) { return a.writeBinary(s); }
bool readBinary(IBinStream* s, VekImageAttr& a) { return a.readBinary(s); }

// ---- MolSite

bool MolSite::writeBinaryExtra(OBinStream* s) const {
  long at = static_cast<long>(s->length());
  if (!s->write8(0ul) || !s->write4(1u) || !s->write4(siteNumber) || !s->write4(siteValue))
    return false;
  if (siteFloats.isNull()) {
    if (!s->writePackedNull()) return false;
  } else {
    if (!s->writePackedLength(siteFloats.size())) return false;
    for (int i = 0; i < siteFloats.size(); ++i)
      if (!s->write4(siteFloats[i])) return false;
  }
  return s->modify8(at, static_cast<unsigned long>(s->length() - at - 8));
}

bool MolSite::readBinaryExtra(IBinStream* s) {
  unsigned long size = 0;
  unsigned int version = 0;
  if (!s->read8(size)) return false;
  int64_t end = slidebin::chunkEnd(s, size);
  if (end < 0 || end > s->size) return false;
  if (!s->read4(version) || version >= 2 || !s->read4(siteNumber) || !s->read4(siteValue)) return false;
  int n = 0;
  bool isNull = false;
  if (!s->readPackedLength(n, &isNull)) return false;
  if (isNull) {
    siteFloats.destroy();
  } else {
    if (n < 0 || n > s->bytesLeft() / 4) return false;
    siteFloats = GVector<float>(n);
    for (int i = 0; i < n; ++i)
      if (!s->read4(siteFloats.r(i))) return false;
  }
  return s->position() <= end && slidebin::seekTo(s, end);
}

bool MolSite::readBinaryMolSite(IBinStream* s) {
  unsigned char t = 0;
  return s->read1(t) && t == Plain && initFromBinary(s);
}

// ---- view records

bool VkobjView::writeBinary(OBinStream* s, int flags) const {
  if (kind == Unknown) return false;
  long at = static_cast<long>(s->length());
  if (!s->write4(0u) || !s->write4(viewFlags) || !s->write2(static_cast<unsigned short>(kind)) ||
      !writeBinaryBody(s, flags))
    return false;
  return s->modify4(at, static_cast<unsigned int>(s->length() - at - 4));
}

namespace slidebin {

VkobjView* makeOfKind(int kind) {
  switch (kind) {
    case VkobjView::Molob: return new (std::nothrow) VkobjView_Molob();
    case VkobjView::Grob: return new (std::nothrow) VkobjView_Grob();
    case VkobjView::Map: return new (std::nothrow) VkobjView_Map();
    case VkobjView::Label3D: return new (std::nothrow) VkobjView_Label3D();
    case VkobjView::Table: return new (std::nothrow) VkobjView_Table();
    case VkobjView::ImageAlbum: return new (std::nothrow) VkobjView_ImageAlbum();
    case VkobjView::Alignment: return new (std::nothrow) VkobjView_Alignment();
    default: return new (std::nothrow) VkobjView(VkobjView::Unknown);
  }
}

// The body version; false for a version the readers refuse (2 or more).
bool readVersion(IBinStream* s, unsigned short* v) { return s->read2(*v) && *v < 2; }

}  // namespace slidebin

VkobjView* VkobjView::createFromBinary(IBinStream* s, int version, long long left, bool* unknown) {
  if (unknown) *unknown = false;
  if (left < 0) return nullptr;
  unsigned int length = 0;
  if (!s->read4(length) || static_cast<long long>(length) + 4 > left) return nullptr;
  int64_t end = s->position() + length;
  unsigned int flags = 0;
  unsigned short kind = 0;
  if (!s->read4(flags) || !s->read2(kind)) return nullptr;
  // A record of kind 0 has no body and cannot be written: it is passed
  // over like a kind not known here, so that the slide can be saved again.
  if (kind == Unknown || kind >= KindCount) {
    slidebin::seekTo(s, end);
    if (unknown) *unknown = true;
    return nullptr;
  }
  VkobjView* v = slidebin::makeOfKind(kind);
  if (!v) return nullptr;
  if ((kind != Unknown && !v->readBinaryBody(s, version, leftBefore(s, end))) || s->position() > end) {
    delete v;
    return nullptr;
  }
  v->viewFlags = flags;
  slidebin::seekTo(s, end);
  return v;
}

// -- object

bool VkobjView_Molob::writeBinaryBody(OBinStream* s, int flags) const {
  if (!s->write2(static_cast<unsigned short>(1)) || !s->write4(atomCount) || !s->write4(residueCount) ||
      !s->write4(sites.size()) || !atomDisplay.writeBinary_oldc(s) || !residueDisplay.writeBinary_oldc(s) ||
      !atomAttributes.writeBinary_oldc(s) || !residueAttributes.writeBinary_oldc(s) ||
      !residueLabelOffsets.writeBinary_oldc(s) || !s->write4(1u) || !s->write4(static_cast<float>(stackFrame)))
    return false;
  for (int i = 0; i < sites.size(); ++i)
    if (!sites[i]->writeBinary(s, flags == 35 ? 1 : 0)) return false;
  return slidebin::writeCounted(s, siteBytesACount, siteBytesA) &&
         slidebin::writeCounted(s, siteBytesB.count, siteBytesB.data) && s->write4(objectFlags);
}

bool VkobjView_Molob::readBinaryBody(IBinStream* s, int, long long left) {
  int64_t end = s->position() + left;
  unsigned short version = 0;
  int nSites = 0;
  if (!slidebin::readVersion(s, &version) || !s->read4(atomCount) || !s->read4(residueCount) ||
      !s->read4(nSites) || nSites < 0)
    return false;
  sites.destroy();
  if (!atomDisplay.readBinary_oldc(s) || !residueDisplay.readBinary_oldc(s) ||
      !atomAttributes.readBinary_oldc(s) || !residueAttributes.readBinary_oldc(s) ||
      !residueLabelOffsets.readBinary_oldc(s))
    return false;
  GVector<float> frame;
  if (!slidebin::readOld(s, frame, 4, [](IBinStream* in, float& f) { return in->read4(f); })) return false;
  stackFrame = frame.isEmpty() ? -1 : slidebin::frameNumber(frame[0]);
  objectFlags = 0;
  if (leftBefore(s, end) == 0) return true;  // older records end here
  if (nSites > leftBefore(s, end)) return false;
  for (int i = 0; i < nSites; ++i) {
    URefPointer<MolSite> site(new MolSite(-1));
    if (!site->readBinaryMolSite(s)) return false;
    sites.append(site);
  }
  bool isNull = false;
  if (!slidebin::readCounted(s, &siteBytesACount, &siteBytesA, &isNull)) return false;
  int countB = 0;
  if (!slidebin::readCounted(s, &countB, &siteBytesB.data, &isNull)) return false;
  if (!isNull) siteBytesB.count = countB;
  if (leftBefore(s, end) == 0) return true;
  return s->read4(objectFlags);
}

// -- graphics object

bool VkobjView_Grob::writeBinaryBody(OBinStream* s, int) const {
  CompressedVector<short> flag = CompressedVector<short>::compress(GVector<short>(1, grobFlag), 1);
  return s->write2(static_cast<unsigned short>(1)) && s->write4(pointCount) && s->write4(lineCount) &&
         s->write4(triangleCount) && elementDisplay.writeBinary_oldc(s) && elementColors.writeBinary_oldc(s) &&
         flag.writeBinary_oldc(s);
}

bool VkobjView_Grob::readBinaryBody(IBinStream* s, int, long long) {
  unsigned short version = 0;
  CompressedVector<short> flag;
  if (!slidebin::readVersion(s, &version) || !s->read4(pointCount) || !s->read4(lineCount) ||
      !s->read4(triangleCount) || !elementDisplay.readBinary_oldc(s) || !elementColors.readBinary_oldc(s) ||
      !flag.readBinary_oldc(s))
    return false;
  GVector<short> v = CompressedVector<short>::decompress(flag, 1);
  if (v.size() > 0) grobFlag = static_cast<unsigned char>(v[0]);
  return true;
}

// -- map and table

bool VkobjView_Map::writeBinaryBody(OBinStream* s, int) const {
  return s->write2(static_cast<unsigned short>(1)) && s->write4(mapDisplay);
}

bool VkobjView_Map::readBinaryBody(IBinStream* s, int, long long) {
  unsigned short version = 0;
  return slidebin::readVersion(s, &version) && s->read4(mapDisplay);
}

bool VkobjView_Table::writeBinaryBody(OBinStream* s, int) const {
  return s->write2(static_cast<unsigned short>(1)) && s->write4(columnCount) && s->write4(headerCount) &&
         s->write4(rowCount) && s->write4(tableWord);
}

bool VkobjView_Table::readBinaryBody(IBinStream* s, int, long long) {
  unsigned short version = 0;
  return slidebin::readVersion(s, &version) && s->read4(columnCount) && s->read4(headerCount) &&
         s->read4(rowCount) && s->read4(tableWord);
}

// -- distance set

bool VkobjView_Label3D::writeBinaryBody(OBinStream* s, int flags) const {
  if (!pairDist.pairs.isNull()) return s->write2(static_cast<unsigned short>(2)) && pairDist.writeBinary(s, flags);
  return s->write2(static_cast<unsigned short>(1)) && s->write4(objectCount) && s->write4(pairCount) &&
         slidebin::writeCounted(s, pairDisplay.count, pairDisplay.data) &&
         slidebin::writeCounted(s, pairValuesCount, pairValues);
}

bool VkobjView_Label3D::readBinaryBody(IBinStream* s, int, long long left) {
  unsigned short version = 0;
  if (!s->read2(version)) return false;
  if (version == 2) {
    // The whole set, read from the record's own bytes only: a set chunk
    // that claims more than the record holds is refused.
    pairCount = objectCount = 0;
    int64_t n = left - 2;
    if (n < 0 || n > s->bytesLeft()) return false;
    IBinStream body(s->next, n);
    if (!pairDist.readBinary(&body)) return false;
    return s->skip(body.position());
  }
  if (version != 1 || !s->read4(objectCount) || !s->read4(pairCount)) return false;
  bool isNull = false;
  int n = 0;
  if (!slidebin::readCounted(s, &n, &pairDisplay.data, &isNull)) return false;
  if (!isNull) pairDisplay.count = n;
  return slidebin::readCounted(s, &pairValuesCount, &pairValues, &isNull);
}

// -- image album

bool VkobjView_ImageAlbum::writeBinaryBody(OBinStream* s, int) const {
  KivString first = imageNames.isEmpty() ? KivString() : imageNames[0];
  if (!s->write2(static_cast<unsigned short>(1)) || !s->write4(albumMode) ||
      !s->write4(slots.isEmpty() ? -1 : slots[0]) || !s->write4(imageAttrs.isEmpty() ? 0u : imageAttrs[0].mode) ||
      !first.writeBinary(s) || !::writeBinary(s, slots) || !imageNames.writeBinary(s))
    return false;
  if (imageAttrs.isNull()) return s->writePackedNull();
  if (!s->writePackedLength(imageAttrs.size())) return false;
  for (int i = 0; i < imageAttrs.size(); ++i)
    if (!imageAttrs[i].writeBinary(s)) return false;
  return true;
}

bool VkobjView_ImageAlbum::readBinaryBody(IBinStream* s, int, long long left) {
  int64_t end = s->position() + left;
  unsigned short version = 0;
  int firstSlot = -1;
  unsigned int firstMode = 0;
  if (!slidebin::readVersion(s, &version) || !s->read4(albumMode) || !s->read4(firstSlot) ||
      !s->read4(firstMode))
    return false;
  if (leftBefore(s, end) == 0) return true;
  KivString firstName;
  if (!firstName.readBinary(s)) return false;
  if (leftBefore(s, end) == 0) {
    // The older layout: one image, its placement the default of its mode.
    slots = GVector<int>(1, firstSlot);
    imageNames = KivStringVector();
    imageNames.append(firstName);
    VekImageAttr a;
    a.mode = firstMode;
    imageAttrs = GVector<VekImageAttr>(1, a);
    return true;
  }
  if (!::readBinary(s, slots) || !imageNames.readBinary(s)) return false;
  int n = 0;
  bool isNull = false;
  if (!s->readPackedLength(n, &isNull)) return false;
  if (isNull) {
    imageAttrs.destroy();
    return true;
  }
  if (n < 0 || n > leftBefore(s, end) / slidebin::ImageAttrBytes) return false;
  imageAttrs = GVector<VekImageAttr>(n);
  for (int i = 0; i < n; ++i)
    if (!imageAttrs.r(i).readBinary(s)) return false;
  return true;
}

// ---- the slide record

bool VekView::writeBinary(OBinStream* s, int wflags) const {
  using namespace slidebin;
  long at = static_cast<long>(s->length());
  if (!s->write8(0ul) || !s->write4(1u) || !s->write4(flags) ||
      !s->write8(static_cast<unsigned long>(~restoreMask & 0xFFFFFFFFu)) ||
      !writeOld(s, viewpoint, writeDouble) || !writeOld(s, displayBytes, writeByte) ||
      !writeOld(s, graphicsParams, writeDouble) || !writeOld(s, intParams, writeInt) ||
      !texts.writeBinary_old(s) || !s->write4(static_cast<unsigned int>(objectViews.count())))
    return false;
  bool ok = true;
  int written = 0;
  eachView([&](const KivString& key, const VkobjViewRef& v) {
    if (ok) ok = key.writeBinary_old(s) && v && v->writeBinary(s, wflags);
    ++written;
  });
  if (!ok || written != objectViews.count()) return false;
  if (!lightValues.writeBinary(s) || !transparencyValues.writeBinary(s)) return false;
  if (labels2D.isNull()) {
    if (!s->writePackedNull()) return false;
  } else {
    if (!s->writePackedLength(labels2D.size())) return false;
    for (int i = 0; i < labels2D.size(); ++i)
      if (!Vek2DLabel::writeBinary(s, labels2D[i].record(), 0)) return false;
  }
  if (arrayParams.isNull()) {
    if (!s->writePackedNull()) return false;
  } else {
    if (!s->writePackedLength(arrayParams.size())) return false;
    for (int i = 0; i < arrayParams.size(); ++i)
      if (!arrayParams[i].writeBinary(s)) return false;
  }
  if (!arrayParamsSet.writeBinary(s) || !graphicsParamsSet.writeBinary(s) || !intParamsSet.writeBinary(s))
    return false;
  return s->modify8(at, static_cast<unsigned long>(s->length() - at - 8));
}

namespace slidebin {

// The members behind the older core, each read only while the record has
// bytes left; false for a damaged member.
bool readNewer(VekView* v, IBinStream* s, int64_t end) {
  if (leftBefore(s, end) == 0) return true;
  if (!v->lightValues.readBinary(s)) return false;
  if (leftBefore(s, end) == 0) return true;
  if (!v->transparencyValues.readBinary(s)) return false;
  if (leftBefore(s, end) == 0) return true;
  int n = 0;
  bool isNull = false;
  if (!s->readPackedLength(n, &isNull)) return false;
  if (!isNull) {
    // A label record has at least its 8-byte size.
    if (n < 0 || n > s->bytesLeft() / 8) return false;
    v->labels2D = GVector<Vek2DLabel>(n);
    for (int i = 0; i < n; ++i)
      if (!v->labels2D.r(i).readBinary(s)) return false;
  }
  if (leftBefore(s, end) == 0) return true;
  if (!s->readPackedLength(n, &isNull)) return false;
  if (isNull) {
    v->arrayParams.destroy();
  } else {
    if (n < 0 || n > s->bytesLeft()) return false;
    v->arrayParams = GVector<NumVector<double> >(n);
    for (int i = 0; i < n; ++i)
      if (!v->arrayParams.r(i).readBinary(s)) return false;
  }
  if (!v->arrayParamsSet.readBinary(s)) return false;
  if (leftBefore(s, end) == 0) return true;
  return v->graphicsParamsSet.readBinary(s) && v->intParamsSet.readBinary(s);
}

// Value 12 (stick radius) computed back from the stored product of stick
// radius and ball-stick ratio (7) and the ratio (8). Taken once the set
// bits are final: the writer stores all 22 values, so the count read says
// nothing about a record written by us, while its stored bits do; a value
// computed into a clear slot would come back in the bytes of the next save.
void repairStickRadius(VekView* v) {
  NumVector<double>& g = v->graphicsParams;
  const KivBitSet& set = v->graphicsParamsSet;
  if (set.size() > 12 && set[12] && g[12] < 1e-10 && g[7] > 1e-10 && g[8] > 1e-10) g.r(12) = g[7] / g[8];
}

}  // namespace slidebin

bool VekView::readBinary(IBinStream* s) {
  using namespace slidebin;
  unsigned long size = 0, mask = 0;
  unsigned int version = 0;
  if (!s->read8(size)) return false;
  int64_t end = chunkEnd(s, size);
  if (end < 0 || !s->read4(version) || version > 1 || !s->read4(flags) || !s->read8(mask)) return false;
  restoreMask = ~static_cast<unsigned int>(mask & 0xFFFFFFFFu);
  GVector<double> values;
  if (!readOld(s, viewpoint, 8, readDouble)) return false;
  sizeTo(viewpoint, ViewpointSize, 0.0);
  if (!readOld(s, displayBytes, 1, readByte)) return false;
  sizeTo(displayBytes, DisplayBytesSize, static_cast<unsigned char>(0));
  if (!readOld(s, values, 8, readDouble)) return false;
  graphicsParamsSet = firstBits(GraphicsParamsSize, values.size());
  sizeTo(values, GraphicsParamsSize, 0.0);
  graphicsParams = values;
  GVector<int> ints;
  if (!readOld(s, ints, 4, readInt)) return false;
  intParamsSet = firstBits(IntParamsSize, ints.size());
  sizeTo(ints, IntParamsSize, 0);
  intParams = ints;
  if (!texts.readBinary_old(s)) return false;
  sizeTo<KivString>(texts, TextsSize, KivString());
  unsigned int nViews = 0;
  if (s->position() > end || !s->read4(nViews)) return false;
  int unknown = 0;
  for (unsigned int i = 0; i < nViews; ++i) {
    KivString key;
    bool skipped = false;
    if (!key.readBinary_old(s)) return false;
    VkobjView* v = VkobjView::createFromBinary(s, static_cast<int>(version), end - s->position(), &skipped);
    if (skipped) {
      ++unknown;
      continue;
    }
    if (!v) return false;
    objectViews.add(key, VkobjViewRef(v), false);
  }
  if (unknown > 0 && settingOn("l_warn"))
    wrwarn(" Warning> %d references to objects of unknown type found in the slide '%s'.\n", unknown,
           texts[TextName].c_str());
  lightValues.destroy();
  transparencyValues.destroy();
  labels2D.destroy();
  arrayParams = GVector<NumVector<double> >(1);
  arrayParamsSet = KivBitSet(1);
  if (!readNewer(this, s, end)) return false;
  repairStickRadius(this);
  // The size field decides where the record ends, whatever was read.
  return seekTo(s, end);
}

// ---- GUI parameters block

bool VekView::writeGuiParams(OBinStream* s, const S_GUIPARAMS_* g) {
  if (!g || !s->write2(static_cast<short>(2))) return false;
  long at = static_cast<long>(s->length());
  if (!s->write8(0ul) || !KivString(g->layout.c_str(), static_cast<int>(g->layout.size())).writeBinary(s))
    return false;
  return s->modify8(at, static_cast<unsigned long>(s->length() - at - 8));
}

bool VekView::readGuiParams(IBinStream* s, S_GUIPARAMS_* g) {
  short version = 0;
  if (!g || !s->read2(version)) return false;
  if (version == 0) return true;
  if (version < 0 || version >= 3) return false;
  unsigned long size = 0;
  if (!s->read8(size)) return false;
  int64_t end = slidebin::chunkEnd(s, size);
  if (end < 0) return false;
  int dock = -1, dropped = 0;
  if (version == 1 && !s->read4(dock)) return false;
  KivString layout;
  if (!layout.readBinary(s)) return false;
  if (version == 1 && !s->read4(dropped)) return false;
  g->dockWord = dock;
  g->layout.assign(layout.c_str(), static_cast<size_t>(layout.length()));
  g->applyMode = 0;
  return slidebin::seekTo(s, end);
}

char* guiparams_as_bin(const S_GUIPARAMS_* g, int* length) {
  if (!length) return nullptr;
  *length = 0;
  if (!g) return nullptr;
  OBinStream os;
  unsigned int n = 0;
  char* bytes = VekView::writeGuiParams(&os, g) ? slidebin::takeBytes(os, &n) : nullptr;
  if (bytes) *length = static_cast<int>(n);
  return bytes;
}

bool guiparams_init_from_bin(S_GUIPARAMS_* g, const char* bytes, int length, int* consumed) {
  if (length <= 0 || !bytes) return false;
  IBinStream is(bytes, static_cast<int64_t>(length));
  bool ok = VekView::readGuiParams(&is, g);
  if (consumed) *consumed = static_cast<int>(is.position());
  return ok;
}

void guiparams_free(S_GUIPARAMS_* g) {
  if (!g) return;
  // The record keeps its texts as strings: releasing their storage is
  // what freeing the malloc'd texts was.
  std::string().swap(g->layout);
  std::string().swap(g->name);
  g->applyMode = 0;
}

bool parray_is_system_default(const char* name) {
  return name && (strcmp(name, "layouts.slides") == 0 || strcmp(name, "slideshow.slides") == 0 ||
                  strcmp(name, "album") == 0);
}

// ---- parray item kind 6

namespace slidebin {

void* makeDefault() { return new (std::nothrow) VekView(); }
void* makeCopy(const void* item) { return new (std::nothrow) VekView(*static_cast<const VekView*>(item)); }
void release(void* item) { delete static_cast<VekView*>(item); }
int equal(const void* a, const void* b) {
  return a && b && *static_cast<const VekView*>(a) == *static_cast<const VekView*>(b);
}

char* asBin(const void* item, unsigned int* length, int format) {
  OBinStream os;
  if (!static_cast<const VekView*>(item)->writeBinary(&os, format)) return nullptr;
  return takeBytes(os, length);
}

void* fromBin(const char* bytes, unsigned int length, unsigned int* consumed, const char*) {
  if (!bytes || length == 0) return nullptr;
  IBinStream is(bytes, static_cast<int64_t>(length));
  VekView* v = new (std::nothrow) VekView();
  if (!v) return nullptr;
  if (!v->readBinary(&is)) {
    delete v;
    return nullptr;
  }
  if (consumed) *consumed = static_cast<unsigned int>(is.position());
  return v;
}

KivString toText(const void* item, unsigned long long) { return static_cast<const VekView*>(item)->asText(); }

const S_PITEM_OWNER kSlideOwner = {makeDefault, makeCopy, release, nullptr, nullptr, equal,
                                   nullptr, asBin, fromBin, toText};

}  // namespace slidebin

bool installSlideItems() { return pitem_set_owner(PT_SLIDE, &slidebin::kSlideOwner) == 1; }
