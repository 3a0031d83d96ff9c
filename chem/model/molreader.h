// The Molfile (V2000) and SD reader: the reader state S_KEMB carried from
// line to line, the line machine Mol_process_line, the builder
// make_chemical shared with the MOL2 and RXN readers, and the whole-input
// entry points (plain Molfiles, SD files, R-group query files). Data item
// names and values are cleaned and typed here too.
#ifndef VKB_CHEM_MODEL_MOLREADER_H
#define VKB_CHEM_MODEL_MOLREADER_H

#include <cstdint>
#include <string>
#include <unordered_set>

#include "base/values/gvector.h"
#include "base/values/kivarray.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"

// States of the line machine (S_KEMB::state); values above MS_TEXT_LINE
// make a line a no-op, the RXN reader keeps its own states 20 to 22.
enum : uint32_t {
  MS_SEEK = 0,        // waiting for "$$$$"
  MS_HEADER = 1,      // the three header lines
  MS_COUNTS = 2,
  MS_ATOMS = 3,
  MS_BONDS = 4,
  MS_PROPERTIES = 5,
  MS_DATA = 6,        // after "M  END": data item headers
  MS_VALUE = 7,       // lines of a data item's value
  MS_FINISH = 8,      // build the record now
  MS_LISTS = 9,       // old-style atom list block
  MS_TEXT_POS = 10,   // position line of a sketch text
  MS_TEXT_LINE = 11,  // text line of a sketch text
};

// The reader state of one read: the working records of the record being
// read, its data items, lists and texts, and the counters of the machine.
struct S_KEMB {
  KivString fileNote;      // " of file '...'", only for diagnostics
  KivString pendingValue;  // the data value being collected
  KivString auxText;       // the MOL2 property being collected
  KivString comment;       // header line 3 (when not empty)
  KivString name;          // header line 1
  FastArray<S_KIV_AT>* atoms = nullptr;  // working records, written by index; owned
  FastArray<S_BO>* bonds = nullptr;
  GVector<S_CHEM_PROP> props;            // data items in file order
  Array<S_ALS>* atomLists = nullptr;     // owned
  Array<S_TEXT_ENTRY>* texts = nullptr;  // null until the first text; owned
  uint32_t lineNo = 0;
  int32_t headerLine = 1;
  int32_t nRead = 0;
  uint32_t state = MS_HEADER;
  int32_t sectionLine = 0;
  int32_t atomNo = 0, nAtoms = 0, nLists = 0, bondNo = 0, nBonds = 0, nTexts = 0, listNo = 0;
  int32_t nReactants = 0, nProducts = 0;
  int32_t nAromatic = 0;
  bool stopEach = false;
  bool recordDone = false;
  bool chiral = false;
  bool hasStereo = false;
  bool valueStored = false;
  // An alias or group line was read in the property block: its text line
  // follows and is skipped.
  bool skipTextLine = false;
  uint8_t apoCount = 0;
  int32_t dim = 0;
  double maxX = 0, maxY = 0, maxZ = 0, minX = 0, minY = 0, minZ = 0;
  // Working records handed out since construction or the last reset (the
  // atoms and bonds workAtom and workBond reached, lists stored): what
  // reset must clear.
  int32_t atomsUsed = 0, bondsUsed = 0, listsUsed = 0;
  // The data item names of the caller's list, so that a name is looked up
  // without comparing it with each: the list they mirror, how many of its
  // names they hold and the last of them (a list that shrank or changed
  // under them is mirrored afresh).
  std::unordered_set<std::string> itemNames;
  const KivStringVector* itemNamesOf = nullptr;
  int itemNamesHeld = 0;
  std::string lastItemName;

  explicit S_KEMB(const KivString& fileName);
  ~S_KEMB();
  S_KEMB(const S_KEMB&) = delete;
  S_KEMB& operator=(const S_KEMB&) = delete;

  // Back to what a state constructed with the same file name holds, the
  // working arrays kept: their used records are zero-filled again and the
  // arrays cut back to 255 records. A reader that reads many texts keeps
  // one state this way instead of building and freeing the arrays each
  // time.
  void reset();

  // The decimal number in the first n characters of text after the
  // characters that are not digits; ok (may be null) says whether a digit
  // was found.
  static int stoi(const char* text, int n, bool* ok);
  // One "M  ALS" line or one line of the old-style list block: 1 when a
  // list was stored, 0 when the line was skipped.
  int read_als_prop(const KivString& line);
  int read_old_als_prop(const KivString& line);

  // The working atom and bond at index i, appending zeroed records while
  // the arrays are shorter.
  S_KIV_AT& workAtom(int i);
  S_BO& workBond(int i);
};

// Feeds one line (one trailing carriage return is removed) to the line
// machine. Completed chemicals go to out, new data item names to names
// (may be null). False: the read must stop (the state is then seek).
bool Mol_process_line(KivString& line, S_KEMB& reader, GVector<Chemical>* out,
                      KivStringVector* names, bool flag);
// Builds the chemical held in the reader and appends it to out; with
// finishGeometry the dimension follows the coordinate bounds, aromatic
// bonds outside rings become single and the name moves into the chemical.
void make_chemical(S_KEMB& reader, GVector<Chemical>* out, KivStringVector* names,
                   bool finishGeometry);
// Every record of the lines: a plain Molfile, an SD file, or an R-group
// query file when the first line begins with "$MDL". names (may be null)
// is cleared first and gets the data item names in file order. Chemicals
// read before a failure stay in out.
bool StringVector2ChemVector(KivStringVector& lines, GVector<Chemical>& out,
                             KivStringVector* names);
// The same over one text (CR LF line ends allowed).
bool String2ChemVector(const KivString& text, GVector<Chemical>& out, KivStringVector* names);
// The same through the caller's state, reset first: the results are those
// of a fresh state (R-group query files still read with one of their own).
bool String2ChemVector(const KivString& text, GVector<Chemical>& out, KivStringVector* names, S_KEMB& reader);
// The first record of the text into result; true when the text held
// exactly one record.
bool String2Chemical(const KivString& text, Chemical& result, KivStringVector* names);
bool String2Chemical(const KivString& text, Chemical& result, KivStringVector* names, S_KEMB& reader);
// Every byte of name that is not an ASCII letter or digit becomes "_".
void check_prop_name(KivString& name);
// A data value typed: Int, Real or String.
KivVariant smartConvertToVariant(const KivString& text);
// The sink of the readers' diagnostics: they reach no user.
void kiv_wrer(const KivString& message);

// Token steps of the MOL2 reader (chem/model/mol2reader.cpp): pos moves on
// until text[pos] is c, or one of the bytes of set, or the end of the text.
void skip_to(const char* text, char c, int& pos);
void skip_to(const char* text, const char* set, int& pos);

#endif
