// Alignment colour schemes: colour blocks, the scheme table read from
// CONSENSUSCOLOR.tab, scheme lookup, the rule, custom and computed column
// colours, and the colouring of a molecule's residues by one alignment row.
#include "engine/sequence/align/alicolors.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/rainbow.h"
#include "base/values/gvector.h"
#include "base/values/kivcolor.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "chem/shell/chemtables.h"  // rdGetTable
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/sequence/align/consensus.h"
#include "engine/sequence/align/conservation.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/vektable.h"

// Loads the CONSENSUSCOLOR table into one process-wide scheme list and turns an alignment row into
// palette colours for a molecule's residues. load_ali_colors has to succeed before alkr, which
// gives up while the rule lists are empty. For each column alkr takes an active colour block
// first, then the gap colours, then the alignment's scheme: per-column scores mapped through a
// rainbow, residue rules, or custom values. Scheme indices below the table's count refer to the
// table, and the next three to the alignment's own custom schemes, so a stored index keeps its
// meaning only while that count stays the same.
S_ALKR_SCHEMA alignmentColorSchema;

namespace alicolors {

const char kTableName[] = "CONSENSUSCOLOR";
const char kDefaultRainbow[] = "pink/white/white/lightyellow/yellow/yellowgreen/green";
const unsigned kNoColour = KivColor::Unknown;

const struct {
  const char* name;
  unsigned long long kind;
} kBuiltin[ALKR_BUILTIN] = {{"no color", 0},
                            {"conservation", ALKR_CONSERVATION},
                            {"comp_matrix", ALKR_COMP_MATRIX},
                            {"entropy", ALKR_ENTROPY},
                            {"evolutionary trace", ALKR_EVOLUTIONARY_TRACE},
                            {"secondary structure", ALKR_SECONDARY_STRUCTURE}};

S_ALKR_SCHEMA& table() { return alignmentColorSchema; }

void setName(S_ALKR_SCHEMA::Scheme& s, const char* name) {
  std::snprintf(s.name, sizeof s.name, "%s", name ? name : "");
}

// Finds the column by its qualified name in the shell, for example CONSENSUSCOLOR.residue, not
// through the table pointer, so the table has to be registered under kTableName. A value of
// another type counts as missing.
const S_VASTAY* stringColumn(const char* member) {
  const std::string name = std::string(kTableName) + "." + member;
  int type = 0;
  void* v = fnimnaValue(name.c_str(), &type);
  return type == WD_SARRAY ? static_cast<const S_VASTAY*>(v) : nullptr;
}

// The table's integer member "current"; made with the value 8 when it is
// missing. false after the allocation message.
bool ensureCurrent(S_VATB* t) {
  const std::string name = std::string(t->name) + ".current";
  for (int i = 0; t->tb && i < t->nCol + t->nHeader; i++) {
    const S_VAANY* v = static_cast<const S_VAANY*>(t->tb[i]);
    // Setting the lowest bit lets a type code that differs from WD_INTEGER only in that bit pass
    // as well. The stored name is compared in its qualified form, table name, dot, current.
    if (v && (t->tbty[i] | 1) == WD_INTEGER && name == v->name) return true;
  }
  S_VAII* current = static_cast<S_VAII*>(addNewHeader(t, WD_INTEGER, KivString("current"), -1, nullptr));
  if (!current) return false;
  current->value = 8;
  return true;
}

void append(KivStringVector& list, const S_VASTAY* column, int row) {
  // A short column or a null cell is stored as an empty string, so the three lists stay equally
  // long and one row index fits them all; alkr_pos checks it against residue only. An empty colour
  // also makes the row a header in makeSchemes.
  const char* text = column->pt && row < column->size && column->pt[row] ? column->pt[row] : "";
  list.append(KivString(text));
}

// Header rows start schemes, other rows add to the last one. Schemes past
// the table's room stop the reading with a warning.
void makeSchemes(S_ALKR_SCHEMA& t, const char* path) {
  t.count = 0;
  for (int k = 0; k < ALKR_BUILTIN; k++) {
    S_ALKR_SCHEMA::Scheme& s = t.schemes[t.count++];
    s.kind = kBuiltin[k].kind;
    s.first = 0;
    s.rows = 0;
    setName(s, kBuiltin[k].name);
  }
  for (int i = 0; i < t.color.size(); i++) {
    const char* colour = t.color[i].c_str();
    // An empty colour or one starting with '*' marks a header. With headers at rows 0 and 3 and
    // rules at rows 1, 2 and 4, the first file scheme gets index 6, first 1 and rows 2, and the
    // next gets index 7, first 4 and rows 1.
    if (!*colour || *colour == '*') {
      // The six built-in schemes use part of the room, so 24 of the 30 places remain for the file.
      // Schemes read before the cut stay usable, and loading still succeeds.
      if (t.count == ALKR_MAX_SCHEMES) {
        wrwarn(" Warning> only %d color schemes are kept; %s is cut at row %d\n", ALKR_MAX_SCHEMES, path, i + 1);
        return;
      }
      S_ALKR_SCHEMA::Scheme& s = t.schemes[t.count++];
      s.kind = 0;
      s.first = i + 1;
      s.rows = 0;
      const char* name = t.residue[i].c_str();
      setName(s, *name == '*' ? "" : name);
    } else {
      t.schemes[t.count - 1].rows++;
    }
  }
}

// The colour map of GRAPHICS.alignmentRainbow over [lo, hi].
ColorInterpolator rainbow(double lo, double hi) {
  const char* text = settingText("GRAPHICS.alignmentRainbow");
  if (!text || !*text) text = kDefaultRainbow;
  return ColorInterpolator(KivString(text), RRange(lo, hi), false);
}

// The custom values of scheme index s, or null.
const double* customValues(const S_VAAL* a, int s) {
  // Custom schemes follow the table's: with a count of 10, index 11 is custom slot 1. Values whose
  // stored column count differs from the alignment's present length are refused, because they
  // would be read against the wrong columns or past their end.
  int k = s - table().count;
  if (!a || k < 0 || k > 2 || !a->fields || !a->fields->values[k] || a->fields->columns[k] != a->length) return nullptr;
  return a->fields->values[k];
}

int ribbonIndex(int k) { return sh && sh->ext ? sh->ext->ribbonColor[k] : 0; }

unsigned packed(int index) {
  const S_KRCD& c = kr[index];
  // The top byte is always 0xFF, so a packed palette colour can never equal the 0x010101 that
  // stands for no colour.
  return 0xFF000000u | KivColor::colorF(c.r) << 16 | KivColor::colorF(c.g) << 8 | KivColor::colorF(c.b);
}

// Column colours of the secondary-structure scheme.
void structureColours(const S_VAAL* a, int row, GVector<unsigned int>& out) {
  const S_VASE* s = a->se[row];
  const char* ss = s->seex ? s->seex->ss : nullptr;
  if (!ss || !a->al || !a->al[row]) return;
  const int n = static_cast<int>(std::strlen(ss));
  for (int c = 0; c < a->length; c++) {
    const int p = a->al[row][c];
    // The row holds sequence positions, negative at gaps; positions past the end of the structure
    // string keep no colour.
    if (p < 0 || p >= n) continue;
    bool structured = false;
    const int index = seex2kr(ss[p], &structured);
    // Index 0 is also what ribbonIndex gives when the shell has no extras, so it is treated as no
    // colour instead of being looked up.
    if (structured && index > 0 && index < KR_SIZE) out.r(c) = packed(index);
  }
}

// The scores of a computed scheme, one per column; false after the message.
bool scores(S_VAAL* a, int row, unsigned long long kind, std::vector<double>& values) {
  values.assign(static_cast<size_t>(a->length), 0.0);
  // The trace fills all columns in one call, while the other scores are asked for column by
  // column. A kind of 0 ends in the unrecognized score message, which is why alkr doesn't compute
  // scores for rule-based schemes.
  if (kind & ALKR_EVOLUTIONARY_TRACE) {
    if (!vkEvolutionaryTraceConservation(a, row, values.data())) return wrer(" evolution score failed"), false;
    return true;
  }
  for (int c = 0; c < a->length; c++) {
    if (kind & (ALKR_CONSERVATION | ALKR_COMP_MATRIX)) {
      if (!vkSimpleConservation(c, a, row, &values[c], kind)) return wrer(" simple score failed"), false;
    } else if (kind & ALKR_ENTROPY) {
      if (!vkEntropyConservation(c, a, &values[c])) return wrer(" entropy score failed"), false;
    } else {
      return wrer(" unrecognized score type"), false;
    }
  }
  return true;
}

// The range of a computed scheme's scores.
void scoreRange(const S_VAAL* a, unsigned long long kind, double* lo, double* hi) {
  *lo = 0, *hi = 1;
  // Conservation starts at one sequence's share: with 4 sequences the rainbow spans 0.25 to 1, not
  // 0 to 1.
  if ((kind & ALKR_CONSERVATION) && a->nseq > 0) *lo = 1.0 / a->nseq;
}

// The consensus character of every column from its letter counts.
std::vector<char> consensusLine(const S_VAAL* a) {
  std::vector<char> line(static_cast<size_t>(a->length), ' ');
  for (int c = 0; c < a->length; c++) line[c] = consensusCharOfColumn(a, c);
  return line;
}

int rgbIndex(double r, double g, double b) {
  const double rgb[3] = {r, g, b};
  return vkfnkr3(rgb);
}

// Clamps a block's channel before scaling: -5 gives 0, 51 gives 0.2 and 300 gives 1.
double unit(int channel) { return channel < 0 ? 0.0 : channel > 255 ? 1.0 : channel / 255.0; }

bool isChainResidue(const S_RE* re) {
  return re->rety && (re->rety->classIndex == 0 || re->rety->classIndex == 2);
}

}  // namespace alicolors

void freeAlkrList(S_ALKR* b) {
  while (b) {
    S_ALKR* next = b->next;
    std::free(b->text1);
    std::free(b->text2);
    std::free(b);
    b = next;
  }
}

S_ALKR* cp_alkr(const S_ALKR* blocks) {
  S_ALKR* head = nullptr;
  S_ALKR** tail = &head;
  for (const S_ALKR* b = blocks; b; b = b->next) {
    S_ALKR* c = static_cast<S_ALKR*>(vkNew0(sizeof(S_ALKR), "S_ALKR", __FILE__, __LINE__));
    if (!c) return freeAlkrList(head), nullptr;
    std::memcpy(c->f, b->f, sizeof c->f);
    c->value = b->value;
    *tail = c;
    tail = &c->next;
    if ((b->text1 && !(c->text1 = msncpy(b->text1, -1))) || (b->text2 && !(c->text2 = msncpy(b->text2, -1))))
      return freeAlkrList(head), nullptr;
  }
  return head;
}

bool load_ali_colors(unsigned long long flags) {
  using namespace alicolors;
  S_ALKR_SCHEMA& t = table();
  // The count doubles as the loaded mark. makeSchemes sets it as the last step, so a failure
  // before that leaves it at 0 and the next call tries again.
  if (t.count > 0) return true;
  const char* home = settingText("s_vekhome");
  S_VATB* tb = rdGetTable(home, "CONSENSUSCOLOR.tab", false, nullptr, flags | SYSTABLE_READ, nullptr);
  if (!tb || !ensureCurrent(tb)) return false;
  const S_VASTAY* residue = stringColumn("residue");
  const S_VASTAY* color = stringColumn("color");
  const S_VASTAY* symbols = stringColumn("symbols");
  if (!residue || !color || !symbols) return false;
  t.residue.clear();
  t.color.clear();
  t.symbols.clear();
  const int rows = tb->nRow;
  for (int i = 0; i < rows; i++) {
    append(t.residue, residue, i);
    append(t.color, color, i);
    append(t.symbols, symbols, i);
  }
  // The file as the table reader named it, for the warning.
  std::string path = home ? home : "";
  if (!path.empty() && path.back() != '/') path += '/';
  path += "CONSENSUSCOLOR.tab";
  makeSchemes(t, path.c_str());
  return true;
}

void unload_ali_colors() {
  S_ALKR_SCHEMA& t = alicolors::table();
  t.residue.clear();
  t.color.clear();
  t.symbols.clear();
  t.count = 0;
}

int aliColorSchemaCount() { return alicolors::table().count; }

int findAliColorSchemeByName(const S_VAAL* a, const char* name) {
  const S_ALKR_SCHEMA& t = alicolors::table();
  if (!name) return -1;
  for (int s = 0; s < t.count; s++)
    if (!std::strcmp(t.schemes[s].name, name)) return s;
  // Custom names are tried after the table's, so a table scheme hides a custom one of the same
  // name. The comparison is exact, including case.
  for (int k = 0; a && a->fields && k < 3; k++)
    if (a->fields->name[k] && !std::strcmp(a->fields->name[k], name)) return t.count + k;
  return -1;
}

int cur_color_schema(const S_VAAL* a) { return a ? a->colorSchema : 0; }

bool set_cur_color_schema(int index, S_VAAL* a) {
  if (a) a->colorSchema = static_cast<short>(index);
  return true;
}

int setAliColorScheme(S_VAAL* a, int index) {
  set_cur_color_schema(index, a);
  // Unlike set_cur_color_schema, this needs a non-null alignment.
  a->flags |= VA_MODIFIED;
  return 1;
}

S_ALKR* alcustomkr_pos(const S_VAAL* a, int row, int column) {
  // The first match wins even if it is switched off; alkr then falls back to the scheme without
  // looking for a later overlapping block.
  for (S_ALKR* b = a ? a->colors : nullptr; b; b = b->next)
    if (b->firstSeq() <= row && row <= b->lastSeq() && b->firstCol() <= column && column <= b->lastCol()) return b;
  return nullptr;
}

void checkALKR(S_VAAL* a) {
  if (!a) return;
  const int lastCol = a->length - 1, lastSeq = a->nseq - 1;
  for (S_ALKR* b = a->colors; b; b = b->next) {
    // With 100 columns, a block over 90 to 120 becomes 90 to 99, and one over 110 to 120 shrinks
    // to column 99 but stays in the chain. Only upper limits are applied.
    if (b->firstCol() >= a->length) b->firstCol() = lastCol;
    if (b->lastCol() >= a->length) b->lastCol() = lastCol;
    if (b->firstSeq() >= a->nseq) b->firstSeq() = lastSeq;
    if (b->lastSeq() >= a->nseq) b->lastSeq() = lastSeq;
  }
}

int seex2kr(char letter, bool* structured) {
  using alicolors::ribbonIndex;
  bool s = true;
  int index;
  switch (letter) {
    case 'H': case 'Y': index = ribbonIndex(0); break;
    case 'I': index = ribbonIndex(1); break;
    case 'G': index = ribbonIndex(2); break;
    case 'B': case 'E': case 'L': case 'P': index = ribbonIndex(3); break;
    default: index = ribbonIndex(4), s = false; break;
  }
  if (structured) *structured = s;
  return index;
}

bool calcAliAminoAcidColor(const S_VAAL* alignment, int row, GVector<unsigned int>* colours,
                           unsigned long long kind) {
  using namespace alicolors;
  if (!alignment || row < 0 || row >= alignment->nseq || !alignment->se || !alignment->se[row]) return false;
  // The score functions take the record as the engine's other aligners do.
  S_VAAL* a = const_cast<S_VAAL*>(alignment);
  GVector<unsigned int> out(a->length > 0 ? a->length : 0, kNoColour);
  if (kind & ALKR_SECONDARY_STRUCTURE) {
    structureColours(a, row, out);
  } else {
    std::vector<double> values;
    if (!scores(a, row, kind, values)) return false;
    double lo, hi;
    scoreRange(a, kind, &lo, &hi);
    ColorInterpolator map = rainbow(lo, hi);
    for (int c = 0; c < a->length; c++) out.r(c) = map.getColor(values[c]).rgba();
  }
  // The caller's vector is replaced only here, so it keeps its old contents after any failure.
  if (colours) *colours = out;
  return true;
}

const char* alkr_pos(const S_VAAL* a, int column, char residue, char consensus, int s, const char* fallback) {
  using namespace alicolors;
  const S_ALKR_SCHEMA& t = table();
  if (s >= 0 && s < t.count) {
    const S_ALKR_SCHEMA::Scheme& scheme = t.schemes[s];
    // Rows are searched from last to first, so a later rule overrides an earlier one. A zero
    // residue letter must skip the search, since strchr would find it at the end of every string.
    // A rule with symbols also needs the consensus character among them.
    for (int i = scheme.first + scheme.rows - 1; residue && i >= scheme.first; i--) {
      if (i >= t.residue.size()) continue;
      if (!std::strchr(t.residue[i].c_str(), residue)) continue;
      const char* symbols = t.symbols[i].c_str();
      if (*symbols && !(consensus && std::strchr(symbols, consensus))) continue;
      return t.color[i].c_str();
    }
    return fallback;
  }
  const double* values = customValues(a, s);
  if (!values || column < 0 || column >= a->length) return fallback;
  double lo = values[0], hi = values[0];
  for (int c = 1; c < a->length; c++) {
    const double v = values[c];
    // The NaN tests replace a NaN starting value with the next one; later NaN values fail both
    // comparisons and leave the range alone.
    if (v < lo || std::isnan(lo)) lo = v;
    if (v > hi || std::isnan(hi)) hi = v;
  }
  // The name lives in a buffer of the call's own: callers take it at once.
  static thread_local KivString name;
  name = rainbow(lo, hi).getColor(values[column]).niceName();
  return name.c_str();
}

int alkr(const S_VAAL* a, int r, S_ML* ml, unsigned mask, int* out, int markGaps, int f) {
  using namespace alicolors;
  const S_ALKR_SCHEMA& t = table();
  if (!a || !ml || t.residue.isEmpty() || t.color.isEmpty() || t.symbols.isEmpty()) return 0;
  if (r < 0 || r >= a->nseq || !a->se || !a->se[r] || !a->al || !a->al[r]) return 0;
  // An unusable reference row is dropped rather than treated as an error.
  if (f >= a->nseq || (f >= 0 && !a->al[f])) f = -1;
  const int s = a->colorSchema;
  unsigned long long kind = 0;
  GVector<unsigned int> columns;
  if (s >= 0 && s < t.count) {
    kind = t.schemes[s].kind;
    if (kind && !calcAliAminoAcidColor(a, r, &columns, kind)) return 0;
  } else if (!customValues(a, s)) {
    return 0;
  }
  std::vector<S_RE*> all, chain;
  for (S_RE* re = ml->firstRes; re; re = re->next) all.push_back(re);
  std::vector<int> position;  // of each chain residue among all
  // Row positions count chain residues only, while out is indexed over all residues. If the second
  // of three residues is not a chain residue, row position 1 means chain[1] and is written to
  // out[2].
  for (size_t i = 0; i < all.size(); i++)
    if (isChainResidue(all[i])) chain.push_back(all[i]), position.push_back(static_cast<int>(i));
  const std::vector<char> consensus = kind ? std::vector<char>() : consensusLine(a);
  const S_VASE* se = a->se[r];
  const int* row = a->al[r];
  const int width = a->length;
  for (int k = 0; k < width; k++) {
    const int p = row[k];
    if (p < 0) continue;
    // Stopping here relies on positions rising along the row.
    if (p >= static_cast<int>(chain.size())) break;
    S_RE* re = chain[p];
    const bool marked = (re->selMask & mask) != 0;
    int colour = -1;
    const S_ALKR* block = alcustomkr_pos(a, r, k);
    if (block && !block->off()) {
      colour = rgbIndex(unit(block->red()), unit(block->green()), unit(block->blue()));
    } else {
      // When a two-sequence alignment names the row itself as reference, the other row takes over,
      // for the remaining columns too.
      if (markGaps && f >= 0 && f == r && a->nseq == 2) f = 1 - r;
      const int* ref = f >= 0 ? a->al[f] : nullptr;
      // For row 0 1 -1 2 against reference 0 1 2 3, columns 1 and 3 become magenta. This test
      // precedes the darkgrey one, so it wins where both apply; darkgrey doesn't depend on
      // markGaps.
      if (markGaps && ref &&
          ((k < width - 1 && row[k + 1] == -1 && ref[k + 1] != -1) || (k > 0 && row[k - 1] == -1 && ref[k - 1] != -1))) {
        colour = vkfnkr("magenta");
      } else if (ref && ref[k] == -1) {
        colour = vkfnkr("darkgrey");
      } else if (!kind) {
        const char letter = se->se && p < se->length ? se->se[p] : 0;
        colour = vkfnkr(alkr_pos(a, k, letter, consensus[k], s, "white"));
      } else {
        const unsigned c = columns[k];
        // Skipping leaves the residue's earlier colour, or the caller's entry in out, as it was.
        if (c == kNoColour) continue;
        const KivColor kc(c);
        colour = rgbIndex(kc.red() / 255.0, kc.green() / 255.0, kc.blue() / 255.0);
      }
    }
    if (colour < 0) continue;  // a name the palette does not know
    // The selection mask matters only with out; without it every covered residue is coloured.
    if (!out) re->aliColor = colour;
    else if (marked) out[position[p]] = colour;
  }
  return out ? static_cast<int>(all.size()) : 0;
}
