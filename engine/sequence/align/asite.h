// ASite: an annotated set of residue positions of a sequence (a range
// list with kind, texts, colours, tag and number), shared by counted
// handles and copied before any change; its plain kinds (3D site, domain,
// comment), its text form, feature ranges with open ends, the point edits
// that follow residue insertions and deletions, and the site record of the
// binary form. The per-residue kinds are in residuesites.h.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_ASITE_H
#define VKB_ENGINE_SEQUENCE_ALIGN_ASITE_H

#include "base/values/gvector.h"          // for the colours
#include "base/values/kivcolor.h"         // for the colours
#include "base/values/kivstringvector.h"  // for the texts
#include "base/values/rangelist.h"        // the base class

class OBinStream;
class IBinStream;

class ASite : public RangeList<int> {
public:
  // The kind, one byte in the binary form.
  enum Type : int { Plain = 0, SStruct = 1, Surface = 2, Site3D = 3, Domain = 4, Comment = 5 };
  enum : int { LastType = Comment };
  // Entries of texts: name, description, key (category), spare.
  enum : int { TextName = 0, TextDescription = 1, TextKey = 2, TextSpare = 3, TextCount = 4 };

  // No points, one clear gap flag; four null texts, no colours, tag 0,
  // number -1.
  explicit ASite(int kind = Plain);
  void removeRange(int i) override;
  virtual ~ASite();
  // A new site of the same class, reference count 0, sharing points, gap
  // flags, texts, colours and the class's own data.
  virtual ASite* makeCopy() const;
  // The kind's data after the gap flags in the binary form; none here.
  virtual bool writeBinaryExtra(OBinStream* s) const;
  virtual bool readBinaryExtra(IBinStream* s);

  // texts[i], the null string when missing.
  KivString text(int i) const;
  // "name: key [range]description", name and key only when not empty, the
  // range counted from 1 ("DOMAIN [10:20]kinase").
  KivString print() const;
  // One feature range, 0-based; an open end runs to the end of the
  // sequence. False only for a closed range with from > to.
  bool addSwissSiteRange(int from, int to, bool openFrom, bool openTo);

  // Point edits for Sequence. Whether a point is at or after p.
  bool hasPointFrom(int p) const;
  // Adds by to every point at or after from, saturating at the int range.
  void shiftPointsFrom(int from, long long by);
  // Whether a range has two equal ends; collapseEqualEnds makes each such
  // range one point.
  bool hasEqualEnds() const;
  void collapseEqualEnds();
  int firstPoint() const { return points[0]; }
  int lastPoint() const { return points[nData() - 1]; }

  // The site record: kind, version (0 means 2), and for version 2 a size,
  // colours, tag and number. False for a version above 2.
  bool writeBinary(OBinStream* s, int version) const;
  // A new site of the kind byte read first (0 to 5), reference count 0;
  // null on failure.
  static ASite* createFromBinary(IBinStream* s);
  // The record from its version byte on, into this site.
  bool initFromBinary(IBinStream* s);

  int type;     // Type
  int refCount;  // URefPointer holders
  KivStringVector texts;
  GVector<KivColor> colors;  // [0]: the display colour the shell keeps
  unsigned int tag;          // carried, not interpreted
  int number;                // the shell's site record number minus 1

protected:
  // Copies everything but the reference count, which starts at 0.
  ASite(const ASite& o);
  ASite& operator=(const ASite&) = delete;

  // The index of the segment that point i belongs to.
  int segmentOfPoint(int i) const;
  // Whether the points never go down (the binary searches need it) and no
  // point lies inside a covered span (covered gaps on both sides), which
  // the walks over segments would count differently.
  bool isWellFormed() const;
  // The number of covered positions; -1 for an open list.
  long long coveredCount() const;

private:
  bool isEqualEndsAt(int k) const;
  bool readBody(IBinStream* s, int version);
};

class ASite_3D : public ASite {
public:
  ASite_3D() : ASite(Site3D) {}
  ASite* makeCopy() const override { return new ASite_3D(*this); }
};

class ASite_Domain : public ASite {
public:
  ASite_Domain() : ASite(Domain) {}
  ASite* makeCopy() const override { return new ASite_Domain(*this); }
};

class ASite_Comment : public ASite {
public:
  ASite_Comment() : ASite(Comment) {}
  // The range first..first+length-1 with the text as description.
  ASite_Comment(const KivString& text, int first, int length);
  ASite* makeCopy() const override { return new ASite_Comment(*this); }
};

#endif
