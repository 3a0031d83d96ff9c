// The slide record VekView and its per-object view records (the VkobjView
// tree: molecular object, graphics object, map, distance set, table,
// image album, alignment), the MolSite kept for an object's sites, and
// VekImageAttr, the placement of an album image as background. A slide is
// a parray item of kind 6; the parray layer makes, copies, frees and
// stores it through the entry points of graphics/slides/slidebin.cpp.
#ifndef VKB_GRAPHICS_SLIDES_SLIDE_H
#define VKB_GRAPHICS_SLIDES_SLIDE_H

#include "base/values/kivbitset.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstringhash.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "engine/objects/grob/stla.h"  // Vek2DLabel
#include "engine/objects/model/pairdist.h"  // VekPairDist
#include "engine/sequence/align/asite.h"
#include "graphics/slides/compressedvector.h"

class OBinStream;
class IBinStream;
struct S_GUIPARAMS_;
struct S_OB_;
struct S_VAPTAY;
struct S_VKSHELL_;

// The placement of one album image as a background image.
struct VekImageAttr {
  unsigned int mode = 0;  // placement code; its low byte reaches the image
  float x = 0, y = 0;     // offsets
  float reserved = 0;     // written as 0, not used
  float zoom = 1;
  float width = 0, height = 0;  // relative to the window

  // 8-byte size (32), version 0, mode and six floats, little-endian.
  bool writeBinary(OBinStream* s) const;
  // Steps over the rest of a longer record; false for a short read or a
  // size that runs past the end.
  bool readBinary(IBinStream* s);
};
bool writeBinary(OBinStream* s, const VekImageAttr& a);
bool readBinary(IBinStream* s, VekImageAttr& a);

// One site of a molecular object as a slide keeps it.
class MolSite : public ASite {
public:
  explicit MolSite(int molecule);
  ASite* makeCopy() const override;
  // The extra chunk: 8-byte size, version 1, siteNumber, siteValue and the
  // packed float vector.
  bool writeBinaryExtra(OBinStream* s) const override;
  bool readBinaryExtra(IBinStream* s) override;
  // One site record whose type byte must be 0.
  bool readBinaryMolSite(IBinStream* s);

  int siteNumber;           // molecule index in the object, -1 while read
  unsigned int siteValue;   // display word AND 0x80000
  GVector<float> siteFloats;  // label placement, 9 numbers, or null

protected:
  MolSite(const MolSite& o) = default;
};

// Base of the per-object views; kind 0 stands for a stored record of a
// kind this reader has no class for beyond its header.
class VkobjView {
public:
  enum Kind { Unknown = 0, Molob = 1, Grob = 2, Map = 3, Label3D = 4, Table = 5, ImageAlbum = 6,
              Alignment = 7, KindCount = 8 };

  int kind = Unknown;
  unsigned int viewFlags = 0;
  int refCount = 0;

  explicit VkobjView(int k = Unknown) : kind(k) {}
  virtual VkobjView* makeCopy() const;
  virtual ~VkobjView() {}
  virtual bool writeBinaryBody(OBinStream* s, int flags) const;
  // left: bytes before the end of the view record.
  virtual bool readBinaryBody(IBinStream* s, int version, long long left);
  virtual KivString asString() const;
  virtual bool displayed() const { return true; }

  // uint32 length, viewFlags, uint16 kind, body; false for kind 0.
  bool writeBinary(OBinStream* s, int flags) const;
  // A new record (reference count 0) or null; *unknown is set when a
  // record of a kind above 7 was stepped over.
  static VkobjView* createFromBinary(IBinStream* s, int version, long long left, bool* unknown);
  // "object", "objects" for count above 1; "" outside 0..7.
  static KivString typeName(int kind, int count);
};

typedef URefPointer<VkobjView> VkobjViewRef;

class VkobjView_Molob : public VkobjView {
public:
  VkobjView_Molob() : VkobjView(Molob) {}
  int atomCount = 0, residueCount = 0;
  int stackFrame = 0;
  CompressedVector<unsigned int> atomDisplay, residueDisplay;
  CompressedVector<unsigned char> atomAttributes, residueAttributes;
  CompressedVector<short> residueLabelOffsets;
  unsigned int objectFlags = 0;
  int siteBytesACount = 0;  // element count of siteBytesA
  KivString siteBytesA;     // compressed 1-byte records
  CompressedVector<unsigned char> siteBytesB;
  GVector<URefPointer<MolSite> > sites;

  VkobjView* makeCopy() const override { return new VkobjView_Molob(*this); }
  bool writeBinaryBody(OBinStream* s, int flags) const override;
  bool readBinaryBody(IBinStream* s, int version, long long left) override;
  KivString asString() const override;
  bool displayed() const override;
};

class VkobjView_Grob : public VkobjView {
public:
  VkobjView_Grob() : VkobjView(Grob) {}
  int pointCount = 0, lineCount = 0, triangleCount = 0;
  CompressedVector<unsigned int> elementDisplay;
  CompressedVector<unsigned char> elementColors;
  unsigned char grobFlag = 0;

  VkobjView* makeCopy() const override { return new VkobjView_Grob(*this); }
  bool writeBinaryBody(OBinStream* s, int flags) const override;
  bool readBinaryBody(IBinStream* s, int version, long long left) override;
  KivString asString() const override;
  bool displayed() const override;
};

class VkobjView_Map : public VkobjView {
public:
  VkobjView_Map() : VkobjView(Map) {}
  unsigned int mapDisplay = 0;

  VkobjView* makeCopy() const override { return new VkobjView_Map(*this); }
  bool writeBinaryBody(OBinStream* s, int flags) const override;
  bool readBinaryBody(IBinStream* s, int version, long long left) override;
  KivString asString() const override;
  bool displayed() const override { return mapDisplay != 0; }
};

// A pair-distance set: either its counts with one display word and one
// colour per pair (distance sets), or the whole set (other kinds), whose
// vectors it shares copy-on-write with the set it was taken from. A set
// with a pair vector is written as the whole set (body version 2).
class VkobjView_Label3D : public VkobjView {
public:
  VkobjView_Label3D() : VkobjView(Label3D) {}
  int pairCount = 0, objectCount = 0;
  CompressedVector<unsigned int> pairDisplay;
  int pairValuesCount = 0;
  KivString pairValues;  // compressed 4-byte records
  VekPairDist pairDist;  // the whole set; a null pair vector: the counts only

  // The counts of the set, each pair's shown word and its colour.
  void keepCounts(const VekPairDist& set);

  VkobjView* makeCopy() const override { return new VkobjView_Label3D(*this); }
  bool writeBinaryBody(OBinStream* s, int flags) const override;
  bool readBinaryBody(IBinStream* s, int version, long long left) override;
  KivString asString() const override;
};

class VkobjView_Table : public VkobjView {
public:
  VkobjView_Table() : VkobjView(Table) {}
  int columnCount = 0, headerCount = 0, rowCount = 0, tableWord = 0;

  VkobjView* makeCopy() const override { return new VkobjView_Table(*this); }
  bool writeBinaryBody(OBinStream* s, int flags) const override;
  bool readBinaryBody(IBinStream* s, int version, long long left) override;
  KivString asString() const override;
};

class VkobjView_ImageAlbum : public VkobjView {
public:
  VkobjView_ImageAlbum() : VkobjView(ImageAlbum) {}
  int albumMode = 0;  // album item count when the slide was taken
  GVector<int> slots;
  KivStringVector imageNames;
  GVector<VekImageAttr> imageAttrs;

  VkobjView* makeCopy() const override { return new VkobjView_ImageAlbum(*this); }
  bool writeBinaryBody(OBinStream* s, int flags) const override;
  bool readBinaryBody(IBinStream* s, int version, long long left) override;
  KivString asString() const override;
};

// Kept in memory only: the binary body is empty.
class VkobjView_Alignment : public VkobjView {
public:
  VkobjView_Alignment() : VkobjView(Alignment) {}
  int sequenceCount = 0, alignmentLength = 0;

  VkobjView* makeCopy() const override { return new VkobjView_Alignment(*this); }
  bool writeBinaryBody(OBinStream*, int) const override { return true; }
  bool readBinaryBody(IBinStream*, int, long long) override { return true; }
  KivString asString() const override;
};

// A slide. Copies are member-wise and share every payload copy-on-write.
class VekView {
public:
  enum { ViewpointSize = 37, GraphicsParamsSize = 22, IntParamsSize = 10, DisplayBytesSize = 25,
         TextsSize = 5, ViewBuckets = 10 };
  enum { TextName = 0, TextComment = 1, TextLayout = 2, TextPreview = 3, TextTransition = 4 };

  GVector<double> viewpoint;
  NumVector<double> graphicsParams;
  GVector<int> intParams;
  GVector<unsigned char> displayBytes;
  KivStringVector texts;
  GVector<NumVector<double> > arrayParams;
  KivBitSet graphicsParamsSet, intParamsSet, arrayParamsSet;
  unsigned int flags = 0;
  unsigned int restoreMask = 0xFFFFFFFFu;
  NumVector<double> lightValues, transparencyValues;
  KivStringHash<VkobjViewRef> objectViews;
  GVector<Vek2DLabel> labels2D;

  VekView() : objectViews(ViewBuckets) {}
  // Slides have no content comparison: false even for a slide and itself
  // (the parray comparison relies on it).
  bool operator==(const VekView&) const { return false; }

  // The record at the end of s; flags reach every view body (35 asks the
  // sites for their form 1).
  bool writeBinary(OBinStream* s, int flags) const;
  // Into a new slide; false for a damaged record.
  bool readBinary(IBinStream* s);
  // The one-line text: "s1; objects: a[at=120,re=9] b[at=31,re=2]; map: m[on]".
  KivString asText() const;

  // Every entry of objectViews, bucket by bucket, each in insertion order.
  template <class F>
  void eachView(F f) const { objectViews.forEach(f); }

  // Whether the slide shows the item of that name: an entry under exactly
  // that name whose view reports displayed (graphics/slides/slideref.cpp).
  bool nameUsedInSlide(const KivString& name) const;
  // Moves the entry under old to stand under to. With an entry under to
  // already nothing changes and *toFree (when given) is false.
  bool rename(const KivString& old, const KivString& to, bool* toFree = nullptr);
  // rename on every slide of the shell that shows old; 1.
  static int renameAll(const KivString& old, const KivString& to);

  static bool writeGuiParams(OBinStream* s, const S_GUIPARAMS_* g);
  static bool readGuiParams(IBinStream* s, S_GUIPARAMS_* g);

  // ---- showing (graphics/slides/slideview.cpp)
  // Restores the parts of mask (AND restoreMask) with the transition text
  // (null: the slide's own); false after a reported error or failed check.
  bool display(unsigned int mask, const char* transition);
  // The mask after the ';'-separated display-mode words of text.
  static unsigned int modifyDisplayMode(unsigned int mask, const KivString& text);

  // ---- graphics settings and layout (graphics/slides/slidesettings.cpp)
  // mode 2 copies the slide's settings into the shell, any other the
  // shell's into the slide.
  void syncParams(int mode);
  static unsigned char packRenderBits();
  static int gl_applyRenderBits(unsigned char bits);
  // The layout text of g (null: guiParams); the four bytes of version 0
  // without a GUI.
  static KivString saveGuiParams(const S_GUIPARAMS_* g);
  // Fills g from a layout text; false when the text is cut short.
  static bool loadGuiParams(S_GUIPARAMS_* g, const KivString& text, const KivString& name);
  KivString getLayoutString() const;
  // Hands the layout to the GUI when mask has a window-layout bit;
  // false only for an unreadable text.
  static bool applyGuiParams(const KivString& text, const KivString& name, unsigned int mask);

  // ---- slide shows (graphics/slides/slideshow.cpp)
  // The first slide flagged current over all slide parrays; *position the
  // item slots before it.
  static VekView* currentVekSlide(int* position);
  // Slide `which` (1-based number or name) of the slide parray named
  // parray; null when there is none.
  static VekView* findSlideByNameOrIndex(const KivString& parray, const KivString& which,
                                         S_VAPTAY** parrayOut, int* indexOut);
  static KivString stdSlideParrayName(bool layouts);
  // The slides of every slide parray of shell (null: sh), in store order.
  static int countVekSlides(S_VKSHELL_* shell);
  static GVector<VekView*> listVekSlides(S_VKSHELL_* shell);
  // A new empty slide at index (-1: at the end) of the current slide show
  // or layout set, made current; null with the message in *error.
  static VekView* addToSlideTable(int index, bool layouts, KivString* error, S_VAPTAY** parrayOut);
  static KivString uniqueSlideName(S_VAPTAY* p);

  // ---- captures (graphics/slides/snapshot.cpp) ----
  // The display into this slide: per-object views, 2D labels and the
  // viewpoint while the graphics window is open, then the global state;
  // name, transition, restore mask and (without a new one) the preview
  // stay. Automatic objects become permanent first. True.
  bool saveSnapshot(bool withPreview);
  // The window layout alone (restoreMask 0x100000): of the GUI's current
  // layout, or of params (also naming the slide), never with a preview.
  bool saveLayoutOnly(bool withPreview);
  bool saveLayout(const S_GUIPARAMS_* params);
  // The sites of an object, molecule by molecule, a multi-range site once
  // with its ranges merged; one label-style and one colour byte per site
  // into the outputs that are given. Null for a null object.
  static GVector<URefPointer<MolSite> > createSites(S_OB_* object, GVector<char>* labelStyles,
                                                    GVector<unsigned char>* siteColors);

  // ---- clearing and previews (graphics/slides/snapshotprev.cpp) ----
  // Empties the views, zeroes the viewpoint and sizes the slots (their
  // set bits cleared, their values kept). True.
  bool clear();
  // The preview (a fifth of the window, at most 200 wide) while the
  // window is open; flags bit 1 in any case. True.
  bool makePreview();
  void setPreviewPng(int width, int height, const KivString& png);
  void setPreviewGlRect(int x, int y, int width, int height);
  bool contains(const KivString& name) const;
  // Preview sizes of a slide parray, pixel sizes of an image parray; null
  // for a null parray or another item kind.
  static GVector<int> imageWidths(const S_VAPTAY* parray);
  static GVector<int> imageHeights(const S_VAPTAY* parray);
};

// A new slide with the display captured into it (a preview when the low
// byte of withPreview is set); the caller owns it.
extern "C" VekView* slide_create_snapshot(int withPreview);

// The text form as a malloc'd string; null for a null slide.
char* slide_as_string(const VekView* slide);

// The GUI parameters block of project files (int16 version 2, 8-byte size,
// the layout text). A malloc'd block with *length set; null for a null
// length pointer, and length 0 for a null record.
char* guiparams_as_bin(const S_GUIPARAMS_* g, int* length);
// False at once for a length of 0 (or below); *consumed gets the bytes read.
bool guiparams_init_from_bin(S_GUIPARAMS_* g, const char* bytes, int length, int* consumed);
// Frees the layout and name texts and clears the apply mode.
void guiparams_free(S_GUIPARAMS_* g);

// Whether a parray of that name is one of the standard ones, which a
// project read appends to: "layouts.slides", "slideshow.slides", "album".
bool parray_is_system_default(const char* name);

// Installs the slide owner of parray item kind 6; vkit calls it.
bool installSlideItems();

#endif
