// The RTF tokenizer: the main loop over bytes, control words and symbols
// looked up in the keyword table, group state saving, property changes by
// the property table, destinations (font table, pictures, skipped text).
#include "base/io/rtfreader.h"

#include <cstddef>  // for offsetof
#include <cstdlib>  // for strtol
#include <cstring>  // for memcmp, memcpy, strlen
#include <new>      // for std::nothrow

#include "base/io/ustream.h"

namespace Rtf {

namespace {

enum Action { actnSpec = 0, actnByte = 1, actnWord = 2 };
enum Record { propChp = 0, propPap = 1, propSep = 2, propDop = 3, propPic = 4 };
enum Kind { kwdChar = 0, kwdDest = 1, kwdProp = 2, kwdSpec = 3 };

// Says where a property lives: record picks one of the reader's five property structs and offset
// the field inside it. The action must fit the field's type: actnByte stores one unsigned char,
// actnWord a whole int, and actnSpec leaves the work to parseSpecialProperty, which ignores the
// offset.
struct Prop {
  int action;
  int record;
  size_t offset;
};

#define CHP(f) offsetof(CharProperty, f)
#define PAP(f) offsetof(ParaProperty, f)
#define SEP(f) offsetof(SectionProperty, f)
#define DOP(f) offsetof(DocumentProperty, f)
#define PIC(f) offsetof(PictureProperty, f)

// Indexed by IPROP.
const Prop rgprop[ipropMax] = {
    {actnByte, propChp, CHP(bold)},          {actnByte, propChp, CHP(italic)},
    {actnByte, propChp, CHP(underline)},     {actnWord, propPap, PAP(leftIndent)},
    {actnWord, propPap, PAP(rightIndent)},   {actnWord, propPap, PAP(firstIndent)},
    {actnWord, propSep, SEP(columns)},       {actnWord, propSep, SEP(pgnX)},
    {actnWord, propSep, SEP(pgnY)},          {actnWord, propDop, DOP(paperWidth)},
    {actnWord, propDop, DOP(paperHeight)},   {actnWord, propDop, DOP(marginLeft)},
    {actnWord, propDop, DOP(marginRight)},   {actnWord, propDop, DOP(marginTop)},
    {actnWord, propDop, DOP(marginBottom)},  {actnWord, propDop, DOP(pgnStart)},
    {actnByte, propSep, SEP(breakType)},     {actnByte, propSep, SEP(pgnFormat)},
    {actnByte, propDop, DOP(facingPages)},   {actnByte, propDop, DOP(landscape)},
    {actnByte, propPap, PAP(justification)}, {actnSpec, propPap, 0},
    {actnSpec, propChp, 0},                  {actnSpec, propSep, 0},
    {actnWord, propChp, CHP(fontNumber)},    {actnWord, propChp, CHP(fontSize)},
    {actnWord, propDop, DOP(defaultFont)},   {actnWord, propPic, PIC(width)},
    {actnWord, propPic, PIC(height)},        {actnWord, propPic, PIC(goalWidth)},
    {actnWord, propPic, PIC(goalHeight)},    {actnWord, propPic, PIC(scaleX)},
    {actnWord, propPic, PIC(scaleY)},        {actnByte, propPic, PIC(bitmap)},
    {actnSpec, propDop, 0},                  {actnSpec, propPic, 0},
    {actnSpec, propPic, 0},                  {actnSpec, propPic, 0},
    {actnSpec, propPic, 0},                  {actnSpec, propPic, 0},
    {actnSpec, propPap, 0},
};

// One known control word. For kwdProp rows index is an IPROP, for kwdDest a destination state, for
// kwdSpec an IPFN and for kwdChar the character to emit. When passDefault is set, defaultValue
// wins even over a parameter in the text.
struct Sym {
  const char* keyword;
  int defaultValue;
  bool passDefault;
  int kind;
  int index;
};

// Searched in order; the first matching row wins.
const Sym rgsymRtf[] = {
    {"b", 1, false, kwdProp, ipropBold},
    {"u", 1, false, kwdProp, ipropUnderline},
    {"ul", 1, false, kwdProp, ipropUnderline},
    {"ulnone", 0, true, kwdProp, ipropUnderline},
    {"i", 1, false, kwdProp, ipropItalic},
    {"li", 0, false, kwdProp, ipropLeftInd},
    {"ri", 0, false, kwdProp, ipropRightInd},
    {"fi", 0, false, kwdProp, ipropFirstInd},
    {"cols", 1, false, kwdProp, ipropCols},
    {"sbknone", 0, true, kwdProp, ipropSbk},
    {"sbkcol", 1, true, kwdProp, ipropSbk},
    {"sbkeven", 2, true, kwdProp, ipropSbk},
    {"sbkodd", 3, true, kwdProp, ipropSbk},
    {"sbkpage", 4, true, kwdProp, ipropSbk},
    {"pgnx", 0, false, kwdProp, ipropPgnX},
    {"pgny", 0, false, kwdProp, ipropPgnY},
    {"pgndec", 0, true, kwdProp, ipropPgnFormat},
    {"pgnucrm", 1, true, kwdProp, ipropPgnFormat},
    {"pgnlcrm", 2, true, kwdProp, ipropPgnFormat},
    {"pgnucltr", 3, true, kwdProp, ipropPgnFormat},
    {"pgnlcltr", 4, true, kwdProp, ipropPgnFormat},
    {"qc", 1, true, kwdProp, ipropJust},
    {"ql", 0, true, kwdProp, ipropJust},
    {"qr", 2, true, kwdProp, ipropJust},
    {"qj", 3, true, kwdProp, ipropJust},
    {"paperw", 12240, false, kwdProp, ipropXaPage},
    {"paperh", 15480, false, kwdProp, ipropYaPage},
    {"margl", 1800, false, kwdProp, ipropXaLeft},
    {"margr", 1800, false, kwdProp, ipropXaRight},
    {"margt", 1440, false, kwdProp, ipropYaTop},
    {"margb", 1440, false, kwdProp, ipropYaBottom},
    {"pgnstart", 1, true, kwdProp, ipropPgnStart},
    {"facingp", 1, true, kwdProp, ipropFacingp},
    {"landscape", 1, true, kwdProp, ipropLandscape},
    {"plain", 0, false, kwdProp, ipropPlain},
    {"f", 0, false, kwdProp, ipropFont},
    {"fs", 24, false, kwdProp, ipropFontSize},
    {"deff", 0, false, kwdProp, ipropDefFont},
    {"picw", 0, false, kwdProp, ipropPicW},
    {"pich", 0, false, kwdProp, ipropPicH},
    {"picwgoal", 0, false, kwdProp, ipropPicWGoal},
    {"pichgoal", 0, false, kwdProp, ipropPicHGoal},
    {"picscalex", 0, false, kwdProp, ipropPicScaleX},
    {"picscaley", 0, false, kwdProp, ipropPicScaleY},
    {"picbmp", 1, true, kwdProp, ipropPicBmp},
    {"bin", 0, false, kwdProp, ipropBin},
    {"emfblip", 0, false, kwdProp, ipropEmfBlip},
    {"pngblip", 0, false, kwdProp, ipropPngBlip},
    {"jpegblip", 0, false, kwdProp, ipropJpegBlip},
    {"wmetafile", 0, false, kwdProp, ipropWMetafile},
    {"wbitmap", 0, false, kwdProp, ipropWBitmap},
    {"wbitmap", 0, false, kwdProp, ipropWBitmap},
    {"tx", 0, false, kwdProp, ipropTx},
    {"par", 0, false, kwdChar, '\n'},
    {"", 0, false, kwdChar, '\n'},
    {"", 0, false, kwdChar, '\r'},
    {"tab", 0, false, kwdChar, '\t'},
    {"ldblquote", 0, false, kwdChar, 0x93},
    {"rdblquote", 0, false, kwdChar, 0x94},
    {"{", 0, false, kwdChar, '{'},
    {"}", 0, false, kwdChar, '}'},
    {"\\", 0, false, kwdChar, '\\'},
    {"bin", 0, false, kwdSpec, ipfnBin},
    {"*", 0, false, kwdSpec, ipfnSkipDest},
    {"'", 0, false, kwdSpec, ipfnHex},
    {"author", 0, false, kwdDest, rdsSkip},
    {"buptim", 0, false, kwdDest, rdsSkip},
    {"colortbl", 0, false, kwdDest, rdsSkip},
    {"comment", 0, false, kwdDest, rdsSkip},
    {"creatim", 0, false, kwdDest, rdsSkip},
    {"doccomm", 0, false, kwdDest, rdsSkip},
    {"footer", 0, false, kwdDest, rdsSkip},
    {"footerf", 0, false, kwdDest, rdsSkip},
    {"footerl", 0, false, kwdDest, rdsSkip},
    {"footerr", 0, false, kwdDest, rdsSkip},
    {"footnote", 0, false, kwdDest, rdsSkip},
    {"ftncn", 0, false, kwdDest, rdsSkip},
    {"ftnsep", 0, false, kwdDest, rdsSkip},
    {"ftnsepc", 0, false, kwdDest, rdsSkip},
    {"header", 0, false, kwdDest, rdsSkip},
    {"headerf", 0, false, kwdDest, rdsSkip},
    {"headerl", 0, false, kwdDest, rdsSkip},
    {"headerr", 0, false, kwdDest, rdsSkip},
    {"info", 0, false, kwdDest, rdsSkip},
    {"keywords", 0, false, kwdDest, rdsSkip},
    {"operator", 0, false, kwdDest, rdsSkip},
    {"printim", 0, false, kwdDest, rdsSkip},
    {"private1", 0, false, kwdDest, rdsSkip},
    {"revtim", 0, false, kwdDest, rdsSkip},
    {"rxe", 0, false, kwdDest, rdsSkip},
    {"stylesheet", 0, false, kwdDest, rdsSkip},
    {"subject", 0, false, kwdDest, rdsSkip},
    {"tc", 0, false, kwdDest, rdsSkip},
    {"title", 0, false, kwdDest, rdsSkip},
    {"txe", 0, false, kwdDest, rdsSkip},
    {"xe", 0, false, kwdDest, rdsSkip},
    {"fonttbl", 0, false, kwdDest, rdsFontTable},
    {"fcharset", 0, false, kwdDest, rdsFontTable},
    {"fswiss", 0, false, kwdDest, rdsFontTable},
    {"froman", 0, false, kwdDest, rdsFontTable},
    {"fprq", 0, false, kwdDest, rdsFontTable},
    {"pict", 0, false, kwdDest, rdsPicture},
};
const int kSymCount = static_cast<int>(sizeof rgsymRtf / sizeof rgsymRtf[0]);

// The two buffers in parseRtfKeyword are one byte larger than these limits. A 30th letter ends the
// parse with code 8, and a 20th sign or digit with code 9.
const int kMaxKeyword = 29;  // letters of a control word
const int kMaxParam = 19;    // sign and digits of its parameter

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Answers -1 for a byte that is not a hex digit, which parse turns into code 4.
int hexValue(int c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// One open group: what "}" restores.
struct RtfReader::SavedState {
  // Link to the enclosing group. The chain is a stack whose top is saved_, and its length is
  // depth_.
  SavedState* next;
  CharProperty chp;
  ParaProperty pap;
  SectionProperty sep;
  DocumentProperty dop;
  PictureProperty pic;
  int dest;
  int state;
};

// All property structs start zeroed. A currentFont_ of -1 means that no font number has been read
// yet, so the font table code finds no entry to fill.
RtfReader::RtfReader()
    : depth_(0), skipDestIfUnknown_(false), binBytesLeft_(0), param_(0), dest_(rdsNorm),
      state_(risNorm), chp_(), pap_(), sep_(), dop_(), pic_(), saved_(nullptr),
      documentHandedOut_(false), currentFont_(-1), currentPicture_(0) {}

// A parse that stops with an error inside open groups leaves their snapshots on the stack, and
// they are freed here.
RtfReader::~RtfReader() {
  while (saved_) {
    SavedState* s = saved_;
    saved_ = s->next;
    delete s;
  }
}

int RtfReader::parse(KivString const& text) {
  UIStrStream in(text);
  return parse(in);
}

// Reads byte by byte and hands each byte on according to state_. The first nonzero code ends the
// parse at once, and finished() runs only when the input ends with every group closed. Members are
// not reset at the start, so another call on the same reader goes on with the properties, fonts
// and pictures already collected.
int RtfReader::parse(UIStream& in) {
  int nibbles = 0, hex = 0;
  for (int c = in.get(); c >= 0; c = in.get()) {
    int ec = 0;
    // The two counters are cleared on every byte outside hex mode, so a new hex escape starts from
    // zero. The backslash that introduces it is itself such a byte.
    if (state_ != risHex) nibbles = hex = 0;
    if (state_ == risBin) {
      ec = parseChar(c);
    } else if (c == '\r' || c == '\n') {
      // Raw line breaks are layout of the RTF source and not text; a paragraph end comes from
      // \par. Skipping them leaves state_ and the counters alone, so a hex pair split by a line
      // break is still read as one.
      continue;
    } else if (c == '\\') {
      ec = parseRtfKeyword(in);
    } else if (c == '{') {
      ec = pushRtfState();
    } else if (c == '}') {
      ec = popRtfState();
    } else if (state_ == risNorm) {
      ec = parseChar(c);
    } else if (state_ == risHex) {
      int v = hexValue(c);
      if (v < 0) return 4;
      // Gathers two digits into one byte: for \'e9 the first gives 14 and the second 14 * 16 + 9 =
      // 233.
      hex = hex * 16 + v;
      if (++nibbles == 2) {
        // The state goes back to normal before the byte is delivered, so the next input byte is
        // read as ordinary text or markup again.
        state_ = risNorm;
        ec = parseChar(hex);
      }
    } else {
      return 6;
    }
    if (ec) return ec;
  }
  if (depth_ < 0) return 1;
  if (depth_ > 0) return 3;
  finished();
  return 0;
}

// Saves the complete current state for the matching "}". The group starts out with the properties
// and destination of its parent, and changes made inside it are undone by popRtfState.
int RtfReader::pushRtfState() {
  SavedState* s = new (std::nothrow) SavedState;
  // Nothing has been changed yet when memory runs out, so the reader still matches the groups
  // opened so far.
  if (!s) return 2;
  *s = SavedState{saved_, chp_, pap_, sep_, dop_, pic_, dest_, state_};
  saved_ = s;
  ++depth_;
  state_ = risNorm;
  return 0;
}

// Closes the innermost group. With no group open it answers 1, so depth_ does not go below zero.
int RtfReader::popRtfState() {
  if (!saved_) return 1;
  // A destination that differs from the saved one was entered inside this group, so it ends here.
  // This has to run before the restore below, because endGroupAction needs the group's own dest_
  // and pic_. A plain nested group such as {\b text} has the same destination on both sides and
  // triggers nothing.
  if (dest_ != saved_->dest) {
    int ec = endGroupAction();
    if (ec) return ec;
  }
  SavedState* s = saved_;
  chp_ = s->chp;
  pap_ = s->pap;
  sep_ = s->sep;
  dop_ = s->dop;
  pic_ = s->pic;
  dest_ = s->dest;
  state_ = s->state;
  saved_ = s->next;
  delete s;
  --depth_;
  return 0;
}

// Reads what follows a backslash: either one non-letter, or a run of letters with an optional
// signed number. Since the end of each part is found by reading one byte too many, input that
// stops right after a control word gives code 7.
int RtfReader::parseRtfKeyword(UIStream& in) {
  char keyword[kMaxKeyword + 1];
  char digits[kMaxParam + 1];
  int c = in.get();
  if (c < 0) return 7;
  if (!isLetter(c)) {  // a control symbol: one byte, no parameter
    // The buffer gets no terminating zero, here or for longer words; translateKeyword relies on
    // the length passed along.
    keyword[0] = static_cast<char>(c);
    return translateKeyword(keyword, 1, 0, false);
  }
  int length = 0;
  for (; isLetter(c); c = in.get()) {
    if (length == kMaxKeyword) return 8;
    keyword[length++] = static_cast<char>(c);
  }
  if (c < 0) return 7;
  int ndigits = 0;
  if (c == '-') {
    digits[ndigits++] = '-';
    c = in.get();
    if (c < 0) return 7;
  }
  bool hasParam = false;
  for (; isDigit(c); c = in.get()) {
    if (ndigits == kMaxParam) return 9;
    digits[ndigits++] = static_cast<char>(c);
    hasParam = true;
  }
  if (c < 0) return 7;
  digits[ndigits] = 0;
  // hasParam keeps a missing number apart from an explicit zero: \b switches bold on through the
  // table default, while \b0 passes 0 and switches it off.
  long param = hasParam ? std::strtol(digits, nullptr, 10) : 0;
  // One space after a control word belongs to the word and is swallowed. Any other byte is the
  // start of what follows and goes back: in \b\i the second backslash must be seen again by parse.
  if (c != ' ') in.putback(static_cast<char>(c));
  return translateKeyword(keyword, length, param, hasParam);
}

// Finds the word in the table and sends it to the handler for its kind. Words that are not in the
// table are ignored without an error.
int RtfReader::translateKeyword(const char* keyword, int length, long param, bool hasParam) {
  int row = 0;
  for (; row < kSymCount; ++row) {
    const char* k = rgsymRtf[row].keyword;
    // Lengths are compared first, so "b" does not match the beginning of "bin", and memcmp never
    // reads beyond the letters stored in the unterminated buffer.
    if (static_cast<int>(std::strlen(k)) == length && std::memcmp(k, keyword, length) == 0) break;
  }
  if (row == kSymCount) {  // unknown: skip the group only after \*
    // In {\*\foo text} the unknown word after \* switches the group to rdsSkip, and the closing
    // brace brings the old destination back. Without the \*, the word alone is dropped and the
    // text is kept.
    if (skipDestIfUnknown_) dest_ = rdsSkip;
    skipDestIfUnknown_ = false;
    return 0;
  }
  // The flag holds for one keyword only. It must be cleared before the dispatch, because handling
  // \* sets it again for the word that follows.
  skipDestIfUnknown_ = false;
  param_ = param;
  const Sym& sym = rgsymRtf[row];
  switch (sym.kind) {
    case kwdChar:
      return parseChar(sym.index);
    case kwdDest:
      return changeDest(row, param);
    case kwdProp:
      // Three cases: \fs20 passes 20, \fs without a number passes the default 24, and \qc passes
      // its table value 1 whatever number follows, because passDefault is set.
      return applyPropChange(sym.index, sym.passDefault || !hasParam ? sym.defaultValue : param);
    case kwdSpec:
      return parseSpecialKeyword(sym.index, param);
    default:
      return 5;
  }
}

// Delivers one character to the current destination: dropped, added to a font name, added to a
// picture, or passed to the insertChar hook with the current character properties.
int RtfReader::parseChar(int ch) {
  if (state_ == risBin && --binBytesLeft_ <= 0) state_ = risNorm;
  switch (dest_) {
    case rdsSkip:
      return 0;
    case rdsFontTable:
      // Font names end with a semicolon. For {\f0\fswiss Helvetica;} the letters gather in
      // fontName_ and go into entry 0 when the ";" arrives. With no known current font the name is
      // discarded, and the buffer is emptied either way.
      if (ch == ';') {
        if (fonts_.contains(currentFont_)) fonts_[currentFont_].name = fontName_;
        fontName_ = "";
      } else {
        fontName_.append(static_cast<char>(ch));
      }
      return 0;
    case rdsPicture:
      // The document properties are handed out once, just before the first picture byte or text
      // character, so page settings have to come earlier to be seen by the hook. The flag is set
      // before the call, so the hook is not called again even if it refuses. A document with no
      // text or picture never triggers it.
      if (!documentHandedOut_) {
        documentHandedOut_ = true;
        if (!handleDocumentProperties(dop_)) return 9;
      }
      // Picture data is stored as it stands in the text: hex digits stay characters, so 89AB adds
      // four of them, and decoding is left to whoever receives the picture.
      pictures_[currentPicture_].append(static_cast<char>(ch));
      return 0;
    case rdsNorm:
      if (!documentHandedOut_) {
        documentHandedOut_ = true;
        if (!handleDocumentProperties(dop_)) return 9;
      }
      return insertChar(ch, chp_) ? 0 : 9;
    default:
      return 6;
  }
}

// Writes val into the field that rgprop names for iprop. In a skipped destination nothing is
// applied, so formatting inside a style sheet, for example, leaves the properties untouched.
int RtfReader::applyPropChange(int iprop, long val) {
  if (dest_ == rdsSkip) return 0;
  if (iprop < 0 || iprop >= ipropMax) return 5;
  // Inside the font table \f opens the entry that the following attributes and name belong to. The
  // function then carries on and also sets chp_.fontNumber, which the end of the group restores.
  if (iprop == ipropFont && dest_ == rdsFontTable) {
    int number = static_cast<int>(val);
    fonts_[number].number = number;
    currentFont_ = number;
  }
  const Prop& prop = rgprop[iprop];
  unsigned char* base = nullptr;
  switch (prop.record) {
    case propChp: base = reinterpret_cast<unsigned char*>(&chp_); break;
    case propPap: base = reinterpret_cast<unsigned char*>(&pap_); break;
    case propSep: base = reinterpret_cast<unsigned char*>(&sep_); break;
    case propDop: base = reinterpret_cast<unsigned char*>(&dop_); break;
    case propPic: base = reinterpret_cast<unsigned char*>(&pic_); break;
    default: return 5;
  }
  switch (prop.action) {
    case actnByte:
      base[prop.offset] = static_cast<unsigned char>(val);
      return 0;
    case actnWord: {
      int v = static_cast<int>(val);
      // The target is a byte address computed from an offset, so the int is copied bytewise
      // instead of being stored through a cast pointer. This is right only while every actnWord
      // row names an int field.
      std::memcpy(base + prop.offset, &v, sizeof v);
      return 0;
    }
    case actnSpec:
      return parseSpecialProperty(iprop, val);
    default:
      return 5;
  }
}

int RtfReader::parseSpecialProperty(int iprop, long val) {
  switch (iprop) {
    case ipropPard: pap_ = ParaProperty(); return 0;
    case ipropPlain: chp_ = CharProperty(); return 0;
    case ipropSectd: sep_ = SectionProperty(); return 0;
    case ipropEmfBlip: pic_.pictureType = 0; return 0;
    case ipropPngBlip: pic_.pictureType = 1; return 0;
    case ipropJpegBlip: pic_.pictureType = 2; return 0;
    case ipropWMetafile:
      // The number after \wmetafile is kept as the mapping mode: \wmetafile8 sets metafileMode to
      // 8.
      pic_.pictureType = 7;
      pic_.metafileMode = static_cast<int>(val);
      return 0;
    case ipropWBitmap: pic_.pictureType = 8; return 0;
    // Tab stops are not part of SavedState. They pile up over the whole document in reading order,
    // and closing a group does not remove them.
    case ipropTx: tabStops_.append(static_cast<int>(val)); return 0;
    default: return 5;
  }
}

// Switches the destination for the rest of the group. The table also routes font attributes such
// as \fcharset through here, with rdsFontTable as their target, so inside a font table the
// destination stays the same and only the entry changes.
int RtfReader::changeDest(int row, long param) {
  // Once a group is skipped, destination words nested in it cannot switch collecting back on: in
  // {\info{\title x}} everything stays skipped until the outer brace closes.
  if (dest_ == rdsSkip) return 0;
  const Sym& sym = rgsymRtf[row];
  // Has to be noted before dest_ is overwritten on the next line, since the attributes below apply
  // only to words met inside a font table.
  bool inFontTable = dest_ == rdsFontTable;
  dest_ = sym.index;
  if (inFontTable && fonts_.contains(currentFont_)) {
    FontTableEntry& entry = fonts_[currentFont_];
    const char* k = sym.keyword;
    if (std::strcmp(k, "fcharset") == 0) entry.charset = static_cast<int>(param);
    else if (std::strcmp(k, "fprq") == 0) entry.pitch = static_cast<int>(param);
    else if (std::strcmp(k, "fswiss") == 0 || std::strcmp(k, "froman") == 0) entry.family = k;
  }
  if (dest_ == rdsPicture) {
    // Nothing removes pictures, so the count is the next free key and pictures are numbered 0, 1,
    // 2 in the order they start.
    currentPicture_ = pictures_.count();
    pictures_[currentPicture_] = "";
  } else if (dest_ != rdsFontTable) {
    dest_ = rdsSkip;
  }
  return 0;
}

int RtfReader::parseSpecialKeyword(int ipfn, long param) {
  // In skipped text \' does not enter hex mode. Its two digits then arrive as ordinary characters
  // and are dropped, and a malformed pair there raises no error.
  if (dest_ == rdsSkip && ipfn != ipfnBin) return 0;
  switch (ipfn) {
    case ipfnBin:
      state_ = risBin;
      binBytesLeft_ = param;
      return 0;
    case ipfnHex:
      // The two digits are not read here. parse collects them on its next rounds and returns to
      // normal mode by itself.
      state_ = risHex;
      return 0;
    case ipfnSkipDest:
      skipDestIfUnknown_ = true;
      return 0;
    default:
      return 5;
  }
}

// Called by popRtfState while the group's properties are still in place, so the hook gets the
// picture with the sizes and type set inside its group. Destinations other than pictures need no
// closing step.
int RtfReader::endGroupAction() {
  if (dest_ != rdsPicture) return 0;
  return insertPicture(pictures_[currentPicture_], pic_) ? 0 : 9;
}

}  // namespace Rtf
