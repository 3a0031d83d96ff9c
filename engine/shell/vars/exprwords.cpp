// Value words of expression evaluation: list surgery, results held in the
// word, and the per-line temporary selection slots and row masks.
#include "engine/shell/vars/exprwords.h"

#include <climits>

#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

// Only the neighbours are relinked: w keeps its own links and is not freed, and sh->command is not
// adjusted, so w should have a predecessor.
S_CMWD* unlinkWord(S_CMWD* w) {
  if (w->prev) w->prev->next = w->next;
  if (w->next) w->next->prev = w->prev;
  return w->next;
}

void joinWords(S_CMWD* a, S_CMWD* b) {
  if (a) a->next = b;
  if (b) b->prev = a;
}

// The value pointer is copied, not what it points at, so both words refer to the same record
// afterwards; callers copy first and then unlink the source word.
void takeValue(S_CMWD* to, const S_CMWD* from) {
  to->type = from->type;
  to->code = from->code;
  to->real = from->real;
  to->value = from->value;
  to->notDetermined = from->notDetermined;
}

namespace {

// The start of the scratch space: a value word pointing there is a
// temporary for every reader that asks isbfcm.
void* scratchStart() { return sh->scratch; }

}  // namespace

void setInteger(S_CMWD* w, long long value) {
  w->type = WD_INTCONST;
  w->code = static_cast<long>(value);
  w->real = static_cast<double>(value);
  w->notDetermined = 0;
  w->value = scratchStart();
}

void setReal(S_CMWD* w, double value, int qualifier) {
  w->type = WD_REALCONST;
  w->real = value;
  w->code = truncatedReal(value);
  w->notDetermined = static_cast<unsigned char>(qualifier);
  w->value = scratchStart();
}

void setLogical(S_CMWD* w, int value) {
  w->type = WD_LOGCONST;
  // Any nonzero value is stored as 1, and the real field mirrors it.
  w->code = value ? 1 : 0;
  w->real = static_cast<double>(w->code);
  w->notDetermined = 0;
  w->value = scratchStart();
}

long truncatedReal(double value) {
  // NaN is the one value unequal to itself. It and the out-of-range values must be caught before
  // the cast, which is undefined for them; -2.7 passes through and gives -2.
  if (!(value == value)) return 0;
  if (value >= static_cast<double>(LONG_MAX)) return LONG_MAX;
  if (value <= static_cast<double>(LONG_MIN)) return LONG_MIN;
  return static_cast<long>(value);
}

bool isAssignWord(const S_CMWD* w) {
  return w && w->type == WD_ARITH && w->code >= OP_SET && w->code <= OP_APPEND;
}

bool isMacroFunction(const S_CMWD* w) {
  // The type test comes first because value is read as a macro record only for WD_MACRO words.
  return w && w->type == WD_MACRO && w->value && (static_cast<const S_MACRO*>(w->value)->flags & 1);
}

bool isOperator(const S_CMWD* w, long code) { return w && w->type == WD_ARITH && w->code == code; }

const char* operandName(const S_CMWD* w) {
  // Command words take their text from the command table, with the code bounds-checked as its
  // index; for other words value is read directly as characters, so a record must begin with its
  // name.
  if (w->type == WD_COMMAND && w->code >= 0 && w->code < VK_N_COMMANDS) return sh->commandWords[w->code];
  return w->value ? static_cast<const char*>(w->value) : "";
}

namespace {

// The size test guarantees that the three header integers lie inside the block.
bool hasHeader(const S_VAMP* m) { return m && m->fi && m->bytes >= 1024; }

}  // namespace

void mapSizes(const S_VAMP* m, int* nx, int* ny, int* nz) {
  *nx = *ny = *nz = 0;
  if (!hasHeader(m)) return;
  const int* header = static_cast<const int*>(m->fi);
  *nx = header[0];
  *ny = header[1];
  *nz = header[2];
}

long long mapValueCount(const S_VAMP* m) {
  int nx, ny, nz;
  mapSizes(m, &nx, &ny, &nz);
  if (nx <= 0 || ny <= 0 || nz <= 0 || !m->grid) return 0;
  // Four-byte values fill what follows the 1024-byte header. Clamping after each multiplication
  // keeps the running product small: 5024 bytes leave room for 1000, so a 20 x 10 x 4 grid with 2
  // layers goes 200, 800, 1600 and returns 1000.
  long long room = (m->bytes - 1024) / 4;
  long long layers = m->layers > 1 ? m->layers : 1;
  long long n = static_cast<long long>(nx) * ny;
  if (n > room) return room;
  n *= nz;
  if (n > room) return room;
  n *= layers;
  return n > room ? room : n;
}

int takeAtomSlot() {
  // With 5 named selections, slot 9 is the last one handed out; at 8 the call fails and the
  // counter stays put.
  if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return wrer("too many a_selections"), -1;
  return sh->tmpAtomSlot--;
}

int takeVarSlot() {
  if (sh->tmpVarSlot <= sh->nVarSelections + 3) return wrer("too many v_selections"), -1;
  return sh->tmpVarSlot--;
}

int takeRowMask() { return sh->rowMaskCounter++; }

