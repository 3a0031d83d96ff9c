// The graphic-string record S_STLA (a text with its font request, anchor,
// pick box, colour, plane words and optional picture), its shared handle
// Vek2DLabel, copies and release of its data, its binary form, and the
// label of a graphics object. Fonts and drawing belong to the display.
#ifndef VKB_ENGINE_OBJECTS_GROB_STLA_H
#define VKB_ENGINE_OBJECTS_GROB_STLA_H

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
// (graphics/display/fontreg.cpp; a weak stand-in makes none in programs without
// the graphics library). False when the main font cannot be made.
bool stla_make_fonts_nondef(S_STLA* label);

// The width of the widest line and the sum of the line heights of the
// record's text in its fonts (graphics/display/fontreg.cpp; weak stand-ins give 0
// in programs without the graphics library).
int stla_text_width(const S_STLA* label);
int stla_text_height(const S_STLA* label);
// Take or give back one reference on each registry font of the record;
// giving back sets both font numbers to -1 (graphics/display/fontreg.cpp; weak
// stand-ins do nothing in programs without the graphics library).
void stla_incref_fonts(S_STLA* label);
void stla_free_fonts(S_STLA* label);
// The palette colour named by GRAPHICS.fontColor, 0 when it names none.
int stla_font_color();

// Copies label into the graphics object's own label (created in the
// scratch buffer or on the heap), or with null releases it; the object's
// label and solid colours become the label's colour. A heap label holds
// its own references on its fonts.
bool grob_set_label(S_VAGROB* grob, const S_STLA* label, int inScratch);
// Replaces the text of the graphics object's label, or creates the label:
// on the heap with the text, family 0, colour 0 and no fonts, or in the
// scratch buffer with family serif, size 20, GRAPHICS.fontColor and its
// fonts made. A null text frees a heap label's text (a scratch label keeps
// its own). False for a null object, a failed allocation or fonts that
// cannot be made.
bool grob_set_label_st(S_VAGROB* grob, const char* text, int inScratch);

class Vek2DLabel {
public:
  Vek2DLabel() : label_(nullptr) {}
  Vek2DLabel(const Vek2DLabel& o);
  Vek2DLabel& operator=(const Vek2DLabel& o);
  ~Vek2DLabel() { decRef(); }

  // A new record with a copy of text: family 0 is serif, a size below 1
  // is 20, a negative colour is GRAPHICS.fontColor; no fonts are made.
  Vek2DLabel(const char* text, int color, int family, float size, unsigned style);
  // adopt: shares a record owned elsewhere (the shell's table), whose count
  // becomes 2 so that no handle frees it; otherwise a private copy.
  Vek2DLabel(S_STLA* record, bool adopt);
  // A private copy of the record (none for null).
  explicit Vek2DLabel(const S_STLA* record);

  static Vek2DLabel createEmpty();
  S_STLA* record() const { return label_; }
  // Replaces a shared record by a private copy.
  void unlink();
  void decRef();
  // Zeroes the anchor of a record with a text or a family; releases any
  // other record.
  void clearCoordinates();
  // 0 without a record or text.
  int textWidth() const;
  int textHeight() const;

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
