// The predictor's driver: record creation and the call's phases.
#include "engine/sequence/predict/prddriver.h"

#include <cstring>

#include "engine/sequence/predict/prdmem.h"
#include "engine/sequence/predict/prdrecords.h"

// Records are built in two steps. Init1Seq allocates the zeroed record and copies its name; the
// residues and length must then be filled in before Init2Seq, which sizes the per-residue arrays
// by that length. The name width is kept apart from the records, as a running maximum.
int MaxNameLength = 0;

void raiseNameLength(const char* name) {
  int n = name ? static_cast<int>(std::strlen(name)) : 0;
  if (n > MaxNameLength) MaxNameLength = n;
}

PrdSequence* Init1Seq(const char* name) {
  PrdSequence* s = static_cast<PrdSequence*>(ckalloc(sizeof(PrdSequence)));
  std::memset(s, 0, sizeof *s);
  s->name = prdStrdup(name ? name : "", -1);
  s->description = prdStrdup("", 0);
  s->chain = '$';
  s->homologues = static_cast<char**>(ckalloc(sizeof(char*) * PRD_MAX_HOMOLOGUES));
  for (int i = 0; i < PRD_MAX_HOMOLOGUES; i++) s->homologues[i] = nullptr;
  s->percentCorrect = -1.0f;
  s->kept = 1;
  return s;
}

namespace {

template <typename T>
T* cleared(int n) {
  // A count of 0 or less still requests room for one element, so the allocator is never asked for
  // zero bytes.
  size_t count = static_cast<size_t>(n > 0 ? n : 0);
  T* p = static_cast<T*>(ckalloc(sizeof(T) * (count ? count : 1)));
  for (size_t i = 0; i < count; i++) p[i] = T();
  return p;
}

}  // namespace

void Init2Seq(PrdSequence* s) {
  int n = s->length > 0 ? s->length : 0;
  // The extra zero terminates the states: length 5 gives 6 cleared characters.
  s->predicted = cleared<char>(n + 1);
  prdFree(s->gapped);
  s->gapped = s->residues ? prdStrdup(s->residues, n) : prdStrdup("", 0);
  prdFree(s->fragmentStates);
  s->fragmentStates = cleared<char>(n + 1);
  s->support = cleared<int32_t>(n);
  for (float*& r : s->rel) r = cleared<float>(n);
  for (float*& p : s->profile) p = cleared<float>(n);
  s->kept = 1;
  s->selected = 0;
}
