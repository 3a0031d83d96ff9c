// The graphic-string record S_STLA (a text with its font request, anchor,
// pick box, colour, plane words and optional picture), its shared handle
// Vek2DLabel, copies and release of its data, its binary form, and the
// label of a graphics object. Fonts and drawing belong to the display.
#ifndef VKB_ENGINE_OBJECTS_STLA_H
#define VKB_ENGINE_OBJECTS_STLA_H

class OBinStream;
class IBinStream;
class KivImage;
struct BinSizeTag;
struct S_VAGROB;

struct S_STLA {
  char* text;              // owned, may hold newlines and the font switch
  int font;                // font number of the main font
  int altFont;             // font number of the alternate font, -1 none
  int family;              // requested family, 0 not set
  float size;
  unsigned int style;
  float x, y, z;           // anchor
  short ascent, descent, width;  // pick box in pixels
  int kr;                  // palette colour
  unsigned int dsw[8];     // plane words: 0x1 shown
  KivImage* picture;       // owned, or null
  unsigned int pictureTexture;
  int refCount;
};

// Frees the text and the picture (unless the record lives in the scratch
// buffer) and forgets the picture texture.
void stla_free_data(S_STLA* label, int inScratch);
// Deep copy: the text (scratch or heap), every scalar and plane word, a
// copy of the picture (none into the scratch buffer, which could not free
// it); font numbers are copied, the picture texture is 0. False after an
// allocation failure.
bool stla_copy(S_STLA* to, const S_STLA* from, int inScratch);
// The binary form in a new heap block the caller frees, its length in
// *length; null and 0 for a null record or a failed write.
char* stla_as_bin(const S_STLA* label, int planeWords, int* length);
// Reads one record; false for length 0 or a bad record. *consumed gets
// the bytes read.
bool stla_init_from_bin(S_STLA* label, int planeWords, const char* bytes, int length, int* consumed);

// The record's main and symbol fonts from the display's font registry
// (graphics/fontreg.cpp; a weak stand-in makes none in programs without
// the graphics library). False when the main font cannot be made.
bool stla_make_fonts_nondef(S_STLA* label);

// Copies label into the graphics object's own label (created in the
// scratch buffer or on the heap), or with null releases it; the object's
// label and solid colours become the label's colour.
bool grob_set_label(S_VAGROB* grob, const S_STLA* label, int inScratch);

class Vek2DLabel {
public:
  Vek2DLabel() : label_(nullptr) {}
  Vek2DLabel(const Vek2DLabel& o);
  Vek2DLabel& operator=(const Vek2DLabel& o);
  ~Vek2DLabel() { decRef(); }

  static Vek2DLabel createEmpty();
  S_STLA* record() const { return label_; }
  // Replaces a shared record by a private copy.
  void unlink();
  void decRef();

  // Body size, version 0, the fields, planeWords plane words and the
  // picture flag; a null record writes a body size of 0 and nothing else.
  static bool writeBinary(OBinStream* os, const S_STLA* label, int planeWords);
  // Reads into label, which keeps its allocation; chunk, when given, holds
  // the body size a container read already.
  static bool readBinary(IBinStream* is, S_STLA* label, int planeWords, const BinSizeTag* chunk);
  // Releases the handle's record and reads a new one (no plane words); a
  // body size of 0 leaves the handle empty.
  bool readBinary(IBinStream* is);

private:
  S_STLA* label_;
};

#endif
