// Rtf::RtfReader: a tokenizer for Rich Text Format text that keeps the
// character, paragraph, section, document and picture properties on a
// stack of groups, collects the font table and pictures, and calls hooks.
#ifndef VKB_BASE_IO_RTFREADER_H
#define VKB_BASE_IO_RTFREADER_H

#include "base/values/gvector.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"

class UIStream;

namespace Rtf {

enum DESTINATION_STATE { rdsNorm = 0, rdsSkip = 1, rdsFontTable = 2, rdsPicture = 3 };
enum INTERNAL_STATE { risNorm = 0, risBin = 1, risHex = 2 };
enum IPFN { ipfnBin = 0, ipfnHex = 1, ipfnSkipDest = 2 };
enum IPROP {
  ipropBold, ipropItalic, ipropUnderline, ipropLeftInd, ipropRightInd, ipropFirstInd,
  ipropCols, ipropPgnX, ipropPgnY, ipropXaPage, ipropYaPage, ipropXaLeft, ipropXaRight,
  ipropYaTop, ipropYaBottom, ipropPgnStart, ipropSbk, ipropPgnFormat, ipropFacingp,
  ipropLandscape, ipropJust, ipropPard, ipropPlain, ipropSectd, ipropFont, ipropFontSize,
  ipropDefFont, ipropPicW, ipropPicH, ipropPicWGoal, ipropPicHGoal, ipropPicScaleX,
  ipropPicScaleY, ipropPicBmp, ipropBin, ipropEmfBlip, ipropPngBlip, ipropJpegBlip,
  ipropWMetafile, ipropWBitmap, ipropTx, ipropMax
};

struct CharProperty {
  unsigned char bold, underline, italic;
  int fontNumber;
  int fontSize;
};

struct ParaProperty {
  int leftIndent, rightIndent, firstIndent;
  unsigned char justification;
};

struct SectionProperty {
  int columns;
  unsigned char breakType;
  int pgnX, pgnY;
  unsigned char pgnFormat;
};

struct DocumentProperty {
  int defaultFont;
  int paperWidth, paperHeight;
  int marginLeft, marginTop, marginRight, marginBottom;
  int pgnStart;
  unsigned char facingPages, landscape;
};

struct PictureProperty {
  int width, height, goalWidth, goalHeight, scaleX, scaleY;
  unsigned char bitmap;
  int metafileMode;
  int pictureType;  // emfblip 0, pngblip 1, jpegblip 2, wmetafile 7, wbitmap 8
};

struct FontTableEntry {
  int number = 0;
  KivString family;
  int charset = 0;
  int pitch = 0;
  KivString name;
};

class RtfReader {
public:
  RtfReader();
  virtual ~RtfReader();
  RtfReader(const RtfReader&) = delete;
  RtfReader& operator=(const RtfReader&) = delete;

  // 0 on success, else the error code (1 underflow, 2 overflow, 3 unmatched
  // "{", 4 bad hex digit, 5 bad table entry, 6 bad state, 7 end inside a
  // keyword, 8 keyword too long, 9 parameter too long or a hook said stop).
  int parse(UIStream& in);
  int parse(KivString const& text);

  // Hooks; a false answer stops the parse with code 9.
  virtual bool handleDocumentProperties(DocumentProperty const&) { return true; }
  virtual bool insertChar(int, CharProperty const&) { return true; }
  virtual bool insertPicture(KivString const&, PictureProperty const&) { return true; }
  virtual void finished() {}

protected:
  // What subclasses read while or after parsing.
  const KivMap<int, FontTableEntry>& fontTable() const { return fonts_; }
  const GVector<int>& tabStops() const { return tabStops_; }

  int pushRtfState();
  int popRtfState();
  int parseRtfKeyword(UIStream& in);
  int translateKeyword(const char* keyword, int length, long param, bool hasParam);
  int parseChar(int ch);
  int applyPropChange(int iprop, long val);
  int parseSpecialProperty(int iprop, long val);
  int changeDest(int row, long param);
  int parseSpecialKeyword(int ipfn, long param);
  int endGroupAction();

private:
  struct SavedState;

  int depth_;
  bool skipDestIfUnknown_;
  long binBytesLeft_;
  long param_;
  int dest_;
  int state_;
  CharProperty chp_;
  ParaProperty pap_;
  SectionProperty sep_;
  DocumentProperty dop_;
  PictureProperty pic_;
  SavedState* saved_;
  bool documentHandedOut_;
  KivMap<int, KivString> pictures_;
  KivMap<int, FontTableEntry> fonts_;
  int currentFont_;
  KivString fontName_;
  GVector<int> tabStops_;
  int currentPicture_;  // key of the picture being collected
};

}  // namespace Rtf

#endif
