// The identity count of an alignment and the copies of its annotation
// lines over a column range.
#include "engine/sequence/align/alignrec.h"

#include <climits>
#include <cstring>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace alignrec {

// Residue letter at position p of the member, or 0 for a gap or a position
// outside its residues.
char residueAt(const S_VASE* s, int p) {
  return s && s->se && p >= 0 && p < s->length ? s->se[p] : 0;
}

// Whether column c holds one residue letter in every member (any residue
// with a single member).
bool identicalColumn(const S_VAAL* a, int c) {
  char first = 0;
  for (int k = 0; k < a->nseq; k++) {
    char u = a->al[k] ? residueAt(a->se[k], a->al[k][c]) : 0;
    if (!u || (first && u != first)) return false;
    first = u;
  }
  return first != 0;
}

// At most n characters of text from start into buffer, terminated; nothing
// is read before the text or past its end.
char* copyRange(const char* text, char* buffer, int start, int n) {
  int length = static_cast<int>(std::strlen(text));
  int k = start < 0 || start >= length || n < 1 ? 0 : n < length - start ? n : length - start;
  if (k > 0) std::memcpy(buffer, text + start, static_cast<size_t>(k));
  buffer[k] = 0;
  return buffer;
}

}  // namespace alignrec

double ID_al(S_VAAL* a) {
  if (!a) return 0;
  int shortest = INT_MAX;
  for (int k = 0; a->se && k < a->nseq; k++)
    if (a->se[k] && a->se[k]->length < shortest) shortest = a->se[k]->length;
  int n = 0;
  if (a->se && a->al)
    for (int c = 0; c < a->length; c++) n += alignrec::identicalColumn(a, c) ? 1 : 0;
  a->nID = n;
  // A member without residues would divide by zero.
  double percent = shortest > 0 ? n * 100.0 / shortest : 0;
  int type = WD_UNKNOWN;
  if (S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type)); out && type == WD_INTEGER) out->value = n;
  type = WD_UNKNOWN;
  if (S_VADB* out = static_cast<S_VADB*>(fnimnaValue("r_2out", &type)); out && type == WD_REAL) {
    out->value = percent;
    out->qualifier = DB_PLAIN;
  }
  return percent;
}

char* tralde(const S_VAAL* a, char* buffer, int line, int start, int n) {
  if (line < 1 || line > 3) return buffer;
  const char* text = !a ? nullptr : line == 1 ? a->text1 : line == 2 ? a->text2 : a->text3;
  if (!text || !buffer) return nullptr;
  return alignrec::copyRange(text, buffer, start, n);
}

char* tralms(const S_VAAL* a, char* buffer, int start, int n) {
  if (!a || !a->mask || !buffer) return nullptr;
  return alignrec::copyRange(a->mask, buffer, start, n);
}

int alignmentRow(const S_VAAL* a, const S_VASE* s) {
  if (!a || !s || !a->se || !a->al) return -1;
  for (int k = 0; k < a->nseq; k++)
    if (a->se[k] == s && a->al[k]) return k;
  return -1;
}
