// Least forms of the services of later subsystems that the selection
// language calls: ligand and receptor tests, the selected-display test, the
// molecular formula, the rows and the consensus line of an alignment and
// the class letter of a torsion type, the fragment diagonal comparison of
// sequences and the model-view matrix of the display.
#include "engine/objects/selection_services.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/forcefield/forcefield_services.h"
#include "engine/objects/selslots.h"
#include "engine/shell/nametable.h"
#include "engine/shell/scratch.h"
#include "engine/shell/seqextras.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"

namespace selection_services {

bool ligandSettingSet() {
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("LIGAND.selection", &type));
  return type == WD_STRING && s && s->vu && s->vu[0];
}

struct Element {
  char symbol[4];
  int count;
};

// Hill order: carbon first, hydrogen second, then alphabetical.
int hillRank(const char* symbol) {
  if (!std::strcmp(symbol, "C")) return 0;
  if (!std::strcmp(symbol, "H")) return 1;
  return 2;
}

bool hillBefore(const Element& a, const Element& b) {
  int ra = hillRank(a.symbol), rb = hillRank(b.symbol);
  if (ra != rb) return ra < rb;
  return std::strcmp(a.symbol, b.symbol) < 0;
}

}  // namespace selection_services

using namespace selection_services;

bool isLigandMol(const S_ML* molecule) {
  return molecule && (molecule->flags & NODE_LIGAND) && ligandSettingSet();
}

bool isLigandObj(const S_OB* object) {
  if (!object) return false;
  for (const S_ML* ml = object->firstMol; ml; ml = ml->next)
    if (isLigandMol(ml)) return true;
  return false;
}

bool isReceptorObj(const S_OB* object) { return object && (object->flags & OB_STACK_CHANGED); }

bool isCurrentReceptorObj(const S_OB* object) {
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (isReceptorObj(ob)) return ob == object;
  return false;
}

bool isDisplaySelected(const S_OB*) { return false; }

char* chemFormula(const S_ML* molecule, int, int) {
  enum { MAX_ELEMENTS = 64 };
  Element elements[MAX_ELEMENTS];
  int n = 0;
  for (const S_RE* re = molecule->firstRes; re; re = re->next)
    for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
      if (!a->code || isVirtual(a) || !a->code->element[0]) continue;
      char symbol[4] = {0};
      std::memcpy(symbol, a->code->element, 3);
      int k = 0;
      while (k < n && std::strcmp(elements[k].symbol, symbol)) k++;
      if (k == n) {
        if (n == MAX_ELEMENTS) continue;
        std::memcpy(elements[n].symbol, symbol, sizeof symbol);
        elements[n++].count = 0;
      }
      elements[k].count++;
    }
  for (int i = 1; i < n; i++)  // insertion sort: a handful of elements
    for (int j = i; j > 0 && hillBefore(elements[j], elements[j - 1]); j--) {
      Element t = elements[j];
      elements[j] = elements[j - 1];
      elements[j - 1] = t;
    }
  char* text = bsnew(static_cast<size_t>(n) * 14);
  if (!text) return nullptr;
  char* p = text;
  *p = 0;
  for (int i = 0; i < n; i++) {
    p += std::sprintf(p, "%s", elements[i].symbol);
    if (elements[i].count > 1) p += std::sprintf(p, "%d", elements[i].count);
  }
  return text;
}

namespace selection_services {

// One member's row over count columns from first: the residue, the
// secondary-structure or the site-mark character at each column's residue
// (modes 0, 1, 2); a gap is '-' in mode 0 and a blank in the others, as is
// a residue past the member's text.
int memberRow(int mode, const S_VAAL* alignment, char* buffer, int member, int first, int count) {
  const S_VASE* se = alignment->se ? alignment->se[member] : nullptr;
  const char* text = !se ? nullptr
                     : mode == 1 ? (se->seex ? se->seex->ss : nullptr)
                     : mode == 2 ? (se->seex ? se->seex->ftmask : nullptr)
                                 : se->se;
  int textLength = text ? static_cast<int>(std::strlen(text)) : 0;
  char gap = mode == 0 ? '-' : ' ';
  int end = first + count < alignment->length ? first + count : alignment->length;
  int n = 0;
  for (int col = first < 0 ? 0 : first; col < end; col++) {
    int index = alignment->al && alignment->al[member] ? alignment->al[member][col] : -1;
    buffer[n++] = index >= 0 && index < textLength ? text[index] : gap;
  }
  buffer[n] = 0;
  return 1;
}

// The background colour digit of a residue letter: the amino-acid table
// for residue kind 0, the nucleotide table for the others.
char colourDigit(char letter, int kind) {
  int c = std::toupper(static_cast<unsigned char>(letter));
  if (kind != 0) return c == 'A' ? '2' : c == 'C' ? '1' : c == 'G' ? '4' : c == 'T' || c == 'U' ? '0' : '3';
  static const char kAmino[] = "01511307304336326466033071";  // A ... Z
  return c >= 'A' && c <= 'Z' ? kAmino[c - 'A'] : '0';
}

int upperCount(const char* text, int n) {
  int k = 0;
  for (int i = 0; i < n && text[i]; i++) k += text[i] >= 'A' && text[i] <= 'Z';
  return k;
}

// Backgrounds 2, 3, 5, 6 and 7 carry black text.
bool blackText(char digit) { return digit == '2' || digit == '3' || digit == '5' || digit == '6' || digit == '7'; }

// A member's residues with terminal colours, '.' for gaps; a colour run
// goes on with bare letters and is closed at a gap and at the end.
int colourRow(const S_VAAL* alignment, char* buffer, int member, int first, int count) {
  const S_VASE* se = alignment->se ? alignment->se[member] : nullptr;
  const char* text = se ? se->se : nullptr;
  int textLength = text ? static_cast<int>(std::strlen(text)) : 0;
  int kind = se && se->seex ? se->seex->reso : 0;
  int end = first + count < alignment->length ? first + count : alignment->length;
  char* p = buffer;
  char open = 0;
  for (int col = first < 0 ? 0 : first; col < end; col++) {
    int index = alignment->al && alignment->al[member] ? alignment->al[member][col] : -1;
    if (index < 0 || index >= textLength) {
      if (open) p += std::sprintf(p, "\033[m");
      open = 0;
      *p++ = '.';
      continue;
    }
    char letter = text[index], digit = colourDigit(letter, kind);
    if (digit == open) *p++ = letter;
    else if (blackText(digit)) p += std::sprintf(p, blackText(open) ? "\033[4%cm%c" : "\033[30;4%cm%c", digit, letter);
    else if (blackText(open)) p += std::sprintf(p, "\033[m\033[4%cm%c", digit, letter);
    else p += std::sprintf(p, "\033[4%cm%c", digit, letter);
    open = digit;
  }
  if (open) p += std::sprintf(p, "\033[m");
  *p = 0;
  return 1;
}

}  // namespace selection_services

int trseal(int mode, const S_VAAL* alignment, char* buffer, int member, int first, int length,
           int) {
  using selection_services::upperCount;
  if (alignment && buffer && member >= 0 && member < alignment->nseq) {
    if (mode & 8) return selection_services::colourRow(alignment, buffer, member, first, length);
    return selection_services::memberRow(mode & 3, alignment, buffer, member, first, length);
  }
  if (!alignment || !buffer || length < alignment->length + 1) return 0;
  int n = alignment->length;
  // nID is the alignment's counter of identical columns: the upper-case
  // letters of the consensus just rendered (set, not added to, so that
  // rendering twice does not count twice).
  S_VAAL* counted = const_cast<S_VAAL*>(alignment);
  if (alignment->consensus) {
    std::memcpy(buffer, alignment->consensus, static_cast<size_t>(n));
    buffer[n] = 0;
    counted->nID = upperCount(buffer, n);
    return 1;
  }
  for (int col = 0; col < n; col++) {
    char shared = 0, c = 0;
    bool gap = false, mixed = false;
    for (int k = 0; k < alignment->nseq; k++) {
      const S_VASE* se = alignment->se ? alignment->se[k] : nullptr;
      int index = alignment->al && alignment->al[k] ? alignment->al[k][col] : -1;
      if (!se || !se->se || index < 0 || index >= se->length) {
        gap = true;
        continue;
      }
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(se->se[index])));
      if (!shared) shared = c;
      else if (shared != c) mixed = true;
    }
    buffer[col] = gap ? ' ' : mixed || !shared ? '.' : shared;
  }
  buffer[n] = 0;
  counted->nID = upperCount(buffer, n);
  return 1;
}

char torsionClass(int tNum) {
  if (!sh->toty || tNum < 0 || tNum >= FF_TOTY_START) return '-';
  const S_TOTY& t = sh->toty[tNum];
  // The force field keeps the type's class in its reference character.
  return t.defined && t.reference ? t.reference : '-';
}

void WL_di(const char* a, const char* b, float* similarity, int* gaps) {
  int na = a ? static_cast<int>(std::strlen(a)) : 0, nb = b ? static_cast<int>(std::strlen(b)) : 0;
  int best = 0;
  // Diagonal d pairs a[i] with b[i + d].
  for (int d = -na + 1; d < nb; d++) {
    int same = 0;
    for (int i = d < 0 ? -d : 0; i < na && i + d < nb; i++)
      same += std::toupper(static_cast<unsigned char>(a[i])) == std::toupper(static_cast<unsigned char>(b[i + d]));
    if (same > best) best = same;
  }
  if (similarity) *similarity = static_cast<float>(best);
  if (gaps) *gaps = 0;
}

bool currentModelView(double*) { return false; }
