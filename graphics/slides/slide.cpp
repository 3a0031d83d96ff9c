// The slide record and its per-object views in memory: construction,
// copies, the kind names, the summaries of the text form and the
// displayed tests. Binary forms are graphics/slides/slidebin.cpp.
#include "graphics/slides/slide.h"

#include <cstdlib>  // for malloc
#include <cstring>  // for memcpy

#include "base/io/memcompress.h"
#include "base/values/kivstringrep.h"

// ---- MolSite

MolSite::MolSite(int molecule) : ASite(Plain), siteNumber(molecule), siteValue(0) {
  texts = KivStringVector(TextCount);
  for (int i = 0; i < TextCount; ++i) texts.r(i) = KivString("");
}

ASite* MolSite::makeCopy() const {
  MolSite* c = new MolSite(*this);
  // The member-wise copy must not start out with the source's holders, so its reference count goes
  // back to 0.
  c->refCount = 0;
  return c;
}

// ---- VkobjView

VkobjView* VkobjView::makeCopy() const { return new VkobjView(*this); }
// The base class has no body of its own: writing one reports failure, while reading succeeds and
// takes nothing from the stream.
bool VkobjView::writeBinaryBody(OBinStream*, int) const { return false; }
bool VkobjView::readBinaryBody(IBinStream*, int, long long) { return true; }
KivString VkobjView::asString() const { return KivString(); }

// The kind is the position in the word list, so the order of the words must follow the kind
// numbers. Kind 3 with count 2 gives "maps", with count 1 "map"; kind 8 is past the list and gives
// an empty string.
KivString VkobjView::typeName(int kind, int count) {
  // Split once: the words are asked for by every listing of every slide.
  static const GVector<KivString> words =
      KivString("unknown,object,grob,map,distance,table,images,alignment").split(',');
  if (kind < 0 || kind >= words.size()) return KivString("");
  KivString w = words[kind];
  if (count > 1) w.append('s');
  return w;
}

namespace slide {

// Whether any word of the opened vector is not 0.
template <class T>
bool anySet(const CompressedVector<T>& c) {
  // Fits only vectors compressed with record length 1. A block that decompress rejects comes back
  // without elements, so it counts as nothing set. The whole vector is opened on each call.
  GVector<T> v = CompressedVector<T>::decompress(c, 1);
  for (int i = 0; i < v.size(); ++i)
    if (v[i] != 0) return true;
  return false;
}

}  // namespace slide

KivString VkobjView_Molob::asString() const {
  return KivString::printf("at=%d,re=%d", atomCount, residueCount);
}

bool VkobjView_Molob::displayed() const {
  // The residue words are opened only when no atom word is set.
  return slide::anySet(atomDisplay) || slide::anySet(residueDisplay);
}

KivString VkobjView_Grob::asString() const {
  return KivString::printf("p=%d,l=%d,t=%d", pointCount, lineCount, triangleCount);
}

bool VkobjView_Grob::displayed() const { return slide::anySet(elementDisplay); }

// Bit 0x800 alone decides: 0x801 reads "on", 0x7FF reads "off".
KivString VkobjView_Map::asString() const { return KivString(mapDisplay & 0x800 ? "on" : "off"); }

void VkobjView_Label3D::keepCounts(const VekPairDist& set) {
  const int n = set.pairs.size();
  pairCount = n;
  objectCount = set.objHash.count();
  GVector<unsigned int> shown(n, 0u), colors(n, 0u);
  for (int j = 0; j < n; j++) {
    shown.r(j) = set.pairs[j].shownMask();
    colors.r(j) = static_cast<unsigned int>(set.pairs[j].color);
  }
  pairDisplay = CompressedVector<unsigned int>::compress(shown, 1);
  // pairValues is a bare compressor block, and opening one takes the number of records, so that
  // number is kept beside it. Each record is one 4-byte colour, in pair order.
  pairValuesCount = n;
  pairValues = MemCompress::compress(n, colors.data(), 4, 4, 4);
}

KivString VkobjView_Label3D::asString() const {
  // A whole set shows its own pair and object counts.
  if (!pairDist.pairs.isNull())
    return KivStringRep("full,pair=%1,ob=%2").arg(pairDist.pairs.size()).arg(pairDist.objHash.count());
  return KivStringRep("pair=%1,ob=%2").arg(pairCount).arg(objectCount);
}

KivString VkobjView_Table::asString() const {
  return KivStringRep("col=%1,hd=%2,row=%3").arg(columnCount).arg(headerCount).arg(rowCount);
}

KivString VkobjView_ImageAlbum::asString() const {
  KivString names = imageNames.isEmpty() ? KivString("none") : imageNames.join(",");
  return KivStringRep("bgImage=%1").arg(names);
}

KivString VkobjView_Alignment::asString() const {
  return KivStringRep("nseq=%1,len=%2").arg(sequenceCount).arg(alignmentLength);
}

// ---- VekView

KivString VekView::asText() const {
  // Views are gathered by kind in one pass and joined afterwards, so the groups come out in kind
  // order whatever the order of the views. Views a and b of kind 1 and m of kind 3 give "objects:
  // a[...] b[...]; map: m[...]", after the slide's name and "; " when it has one.
  KivString text[VkobjView::KindCount];
  int count[VkobjView::KindCount] = {};
  eachView([&](const KivString& key, const VkobjViewRef& v) {
    int k = v->kind;
    // The kind indexes both arrays; a view with a kind outside them is left out of the text.
    if (k < 0 || k >= VkobjView::KindCount) return;
    if (count[k] > 0) text[k].append(' ');
    text[k].append(key.c_str());
    text[k].append('[');
    text[k].append(v->asString().c_str());
    text[k].append(']');
    ++count[k];
  });
  KivString line("");
  if (texts.size() > TextName && !texts[TextName].isEmpty()) line.append(texts[TextName].c_str());
  for (int k = 0; k < VkobjView::KindCount; ++k) {
    if (count[k] == 0) continue;
    if (!line.isEmpty()) line.append("; ");
    line.append(VkobjView::typeName(k, count[k]).c_str());
    line.append(": ");
    line.append(text[k].c_str());
  }
  return line;
}

char* slide_as_string(const VekView* slide) {
  if (!slide) return nullptr;
  KivString t = slide->asText();
  // Allocated with malloc, so the caller releases it with free; the extra byte holds the
  // terminating zero.
  char* out = static_cast<char*>(malloc(static_cast<size_t>(t.length()) + 1));
  if (!out) return nullptr;
  memcpy(out, t.c_str(), static_cast<size_t>(t.length()) + 1);
  return out;
}
