// Rows of an alignment as gapped text: residues, secondary structure, the
// feature mask, residues in terminal colours and the consensus line; the
// position of a sequence among an alignment's members.
#include "engine/sequence/align/alitext.h"

#include <cstdio>
#include <cstring>

#include "engine/sequence/align/consensus.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"

namespace alitext {

// Appends to a text of fixed capacity; a piece that does not fit in full
// is dropped, so escapes are never cut, and room for the NUL is kept.
struct Out {
  char* p;
  char* end;  // the last byte, kept for the NUL
  bool fits(size_t n) const { return static_cast<size_t>(end - p) >= n; }
  bool put(const char* s, size_t n) {
    if (!fits(n)) return false;
    std::memcpy(p, s, n);
    p += n;
    return true;
  }
  bool put(char c) { return put(&c, 1); }
};

// Text length bounded by the sequence's residue count: the secondary
// structure and mask texts of foreign files may be shorter.
int boundedLength(const char* text, int length) {
  return text && length > 0 ? static_cast<int>(strnlen(text, static_cast<size_t>(length))) : 0;
}

// Residue position of member k at column c, -1 for a gap.
int positionAt(const S_VAAL* a, int k, int c) { return a->al[k] ? a->al[k][c] : -1; }

// The colour digit of a residue letter: the amino-acid table for kind 0,
// the nucleotide one for the other kinds.
char colourDigit(char letter, int kind) {
  int c = letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter;
  if (kind != 0) return c == 'A' ? '2' : c == 'C' ? '1' : c == 'G' ? '4' : c == 'T' || c == 'U' ? '0' : '3';
  static const char kAmino[] = "01511307304336326466033071";  // A to Z
  return c >= 'A' && c <= 'Z' ? kAmino[c - 'A'] : '0';
}

// Backgrounds 2, 3, 5, 6 and 7 are drawn with black text.
bool blackText(char digit) { return digit == '2' || digit == '3' || digit == '5' || digit == '6' || digit == '7'; }

// A group: the residues of one member from first to the end of its text.
void groupRow(const S_VAAL* a, Out* o, int index, int first) {
  if (!a->se || a->nseq <= 0) return;
  const S_VASE* s = a->se[index >= 0 && index < a->nseq ? index : 0];
  int n = s ? boundedLength(s->se, s->length) : 0;
  for (int i = first < 0 ? 0 : first; i < n && o->put(s->se[i]); i++) {
  }
}

// Modes 1 and 2: the member's structure or mask character; others its
// residue.
void plainRow(int mode, const S_VAAL* a, Out* o, int k, int first, int end) {
  const S_VASE* s = a->se ? a->se[k] : nullptr;
  bool extra = mode == 1 || mode == 2;
  const char* text = !s ? nullptr : !extra ? s->se : !s->seex ? nullptr : mode == 1 ? s->seex->ss : s->seex->ftmask;
  int n = s ? boundedLength(text, s->length) : 0;
  char gap = extra ? ' ' : '-';
  for (int c = first; c < end; c++) {
    int p = positionAt(a, k, c);
    if (!o->put(p >= 0 && p < n ? text[p] : gap)) return;
  }
}

// Mode 8: residues on their colour, a run of one colour goes on with bare
// letters; gaps and the end close the colour. A column is written only
// when it fits together with the closing escape.
void colourRow(const S_VAAL* a, Out* o, int k, int first, int end) {
  static const char kClose[] = "\033[m";
  const S_VASE* s = a->se ? a->se[k] : nullptr;
  int n = s ? boundedLength(s->se, s->length) : 0;
  int kind = s && s->seex ? s->seex->reso : 0;
  char open = 0;
  for (int c = first; c < end; c++) {
    char piece[16];
    int len = 0, p = positionAt(a, k, c);
    char digit = 0;
    if (p < 0 || p >= n) {
      if (open) len = std::snprintf(piece, sizeof piece, "%s", kClose);
      piece[len++] = '.';
    } else {
      char letter = s->se[p];
      digit = colourDigit(letter, kind);
      if (digit == open) piece[len++] = letter;
      else if (blackText(digit))
        len = std::snprintf(piece, sizeof piece, blackText(open) ? "\033[4%cm%c" : "\033[30;4%cm%c", digit, letter);
      else if (blackText(open)) len = std::snprintf(piece, sizeof piece, "\033[m\033[4%cm%c", digit, letter);
      else len = std::snprintf(piece, sizeof piece, "\033[4%cm%c", digit, letter);
    }
    if (!o->fits(static_cast<size_t>(len) + (digit ? 3 : 0))) break;
    o->put(piece, static_cast<size_t>(len));
    open = digit;
  }
  if (open) o->put(kClose, 3);
}

// The consensus line; its upper-case characters count into nID.
void consensusRow(S_VAAL* a, Out* o, int index, int first, int end, int useCounts) {
  ConsensusTable table;
  if (!useCounts && !findConsensusTable(&table)) return;
  if (first == 0) a->nID = 0;
  for (int c = first; c < end; c++) {
    char x;
    if (useCounts) {
      x = consensusCharOfColumn(a, c);
    } else {
      x = consensusCharOf(table, a, nullptr, c, index == -100, -1, nullptr);
    }
    if (!o->put(x)) return;
    if (x >= 'A' && x <= 'Z') a->nID++;
  }
}

}  // namespace alitext

char* trseal(int mode, const S_VAAL* alignment, char* out, int index, int first, int count, int useCounts,
             int capacity) {
  if (!out || capacity <= 0) return out;
  alitext::Out o{out, out + capacity - 1};
  // The consensus line keeps the alignment's count of conserved columns.
  S_VAAL* a = const_cast<S_VAAL*>(alignment);
  if (!a) {
  } else if (!a->al) {
    alitext::groupRow(a, &o, index, first);
  } else {
    int end = count > a->length - first ? a->length : first + count;
    if (first < 0) first = 0;
    if (index < 0) alitext::consensusRow(a, &o, index, first, end, useCounts);
    else if (index >= a->nseq) {
    } else if (mode & 8) alitext::colourRow(a, &o, index, first, end);
    else alitext::plainRow(mode, a, &o, index, first, end);
  }
  *o.p = 0;
  return out;
}

int seqInAli(const char* name, const S_VASE* sequence, const S_VAAL* alignment) {
  auto in = [&](const S_VAAL* a) {
    for (int k = 0; a->se && k < a->nseq; k++)
      if (a->se[k] && (sequence ? a->se[k] == sequence : name && !std::strcmp(a->se[k]->name, name))) return k;
    return -1;
  };
  if (alignment) return in(alignment);
  for (int a = 0; sh->vaal && a < sh->nAlignments; a++)
    if (in(&sh->vaal[a]) >= 0) return a;
  return -1;
}
