// The predictor's memory routines over a registry of live blocks, its
// fatal-condition unwinding, the option defaults and the creation and
// release of a call's records.
#include "engine/sequence/analysis/predict/prdmem.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

#include "engine/sequence/analysis/predict/prdtrain.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace prdmem {

// Every block ckalloc gave out and prdFree has not taken back.
std::unordered_set<void*>& live() {
  // The set is created on first use and serves the whole process, not a single call, so
  // prdReleaseAll frees the blocks of all users at once.
  static std::unordered_set<void*> blocks;
  return blocks;
}


}  // namespace prdmem

FILE* prdOutput() { return sh && sh->fpou ? sh->fpou : stdout; }
FILE* prdErrorStream() { return sh && sh->fper ? sh->fper : stderr; }

void die(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FILE* f = prdErrorStream();
  std::vfprintf(f, format, args);
  va_end(args);
  std::fflush(f);
  throw PrdFatal();
}

// Size 0 becomes 1 because malloc(0) may return null, which here has to mean exhaustion.
void* ckalloc(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) die("Out of  memory\n");
  try {
    prdmem::live().insert(p);
  } catch (const std::bad_alloc&) {
    // The registry does not hold this block, so prdReleaseAll could not reach it; it has to be
    // freed before die throws.
    std::free(p);
    die("Out of  memory\n");
  }
  return p;
}

void* myrealloc(void* p, size_t n) {
  if (!p) return ckalloc(n);
  void* q = std::realloc(p, n ? n : 1);
  // After a failed realloc the old block is still valid and still registered, so prdReleaseAll can
  // release it.
  if (!q) die("Out of  memory\n");
  if (q != p) {
    // realloc has already released the old address; left in the registry, it would be freed a
    // second time by prdReleaseAll.
    prdmem::live().erase(p);
    try {
      prdmem::live().insert(q);
    } catch (const std::bad_alloc&) {
      std::free(q);
      die("Out of  memory\n");
    }
  }
  return q;
}

void prdFree(void* p) {
  if (!p) return;
  // A block the registry does not know was released already (or is not
  // ours): it is not released twice.
  if (!prdmem::live().erase(p)) return;
  std::free(p);
}

// With n given, exactly n bytes are copied without looking for a terminator, so text must have
// that many.
char* prdStrdup(const char* text, int n) {
  size_t len = n < 0 ? std::strlen(text) : static_cast<size_t>(n);
  char* s = static_cast<char*>(ckalloc(len + 1));
  std::memcpy(s, text, len);
  s[len] = 0;
  return s;
}

size_t prdLiveBlocks() { return prdmem::live().size(); }

// Frees the blocks without following any structure, so every pointer to them is dead afterwards.
// MainDealloc must not run on a call that still holds such pointers, since it reads row arrays and
// records through them.
void prdReleaseAll() {
  for (void* p : prdmem::live()) std::free(p);
  prdmem::live().clear();
}

namespace prdmem {

template <class T>
T** rowsOf(int rows, int cols) {
  T** m = static_cast<T**>(ckalloc(sizeof(T*) * static_cast<size_t>(rows > 0 ? rows : 0)));
  for (int r = 0; r < rows; r++) m[r] = static_cast<T*>(ckalloc(sizeof(T) * static_cast<size_t>(cols > 0 ? cols : 0)));
  return m;
}

// rows must be the count given at creation: a smaller one leaves rows allocated, a larger one
// reads past the pointer array.
template <class T>
void freeRows(T** m, int rows) {
  if (!m) return;
  for (int r = 0; r < rows; r++) prdFree(m[r]);
  prdFree(m);
}

}  // namespace prdmem

int** IntMatrix(int rows, int cols) { return prdmem::rowsOf<int>(rows, cols); }
char** CharMatrix(int rows, int cols) { return prdmem::rowsOf<char>(rows, cols); }
float** FloatMatrix(int rows, int cols) { return prdmem::rowsOf<float>(rows, cols); }

float*** FloatCube(int planes, int rows, int cols) {
  float*** c = static_cast<float***>(ckalloc(sizeof(float**) * static_cast<size_t>(planes > 0 ? planes : 0)));
  for (int p = 0; p < planes; p++) {
    c[p] = FloatMatrix(rows, cols);
    for (int r = 0; r < rows; r++)
      for (int k = 0; k < cols; k++) c[p][r][k] = 0;
  }
  return c;
}

void FreeIntMatrix(int** m, int rows) { prdmem::freeRows(m, rows); }
void FreeCharMatrix(char** m, int rows) { prdmem::freeRows(m, rows); }
void FreeFloatMatrix(float** m, int rows) { prdmem::freeRows(m, rows); }

void FreeFloatCube(float*** c, int planes, int rows) {
  if (!c) return;
  for (int p = 0; p < planes; p++) FreeFloatMatrix(c[p], rows);
  prdFree(c);
}

void DefaultCmd(PrdOptions* cmd, int verbose) {
  // Clearing comes first and leaves every option not set below at 0. For redundancy, 0 is an
  // active threshold: NonRed skips the filter only for a negative one.
  std::memset(cmd, 0, sizeof *cmd);
  std::snprintf(cmd->trainPath, PRD_PATH, "%s%s", settingText("s_vekhome"), "vekdssp.dat");
  cmd->dsspTrain = 1;
  cmd->verbose = verbose ? 1 : 0;
  cmd->chain = '$';
  cmd->hsspMargin = -5.0f;
  cmd->gapExt = -4;
  cmd->gapFirst = -14;
  cmd->alignmentsPerPair = 10;
  cmd->minAlignmentLength = 10;
}

void MainAlloc(PrdCall* call) {
  // Cleared first, so that members not yet allocated are null if a ckalloc below throws.
  std::memset(call, 0, sizeof *call);
  call->Bridge1 = FloatMatrix(PRD_RESIDUES, PRD_RESIDUES);
  call->Bridge2 = FloatMatrix(PRD_RESIDUES, PRD_RESIDUES);
  call->Bridge3 = FloatMatrix(PRD_RESIDUES, PRD_RESIDUES);
  call->Alpha = FloatMatrix(PRD_RESIDUES, PRD_RESIDUES);
  call->MbrMat = FloatCube(PRD_WINDOW, PRD_RESIDUES, PRD_RESIDUES);
  call->cmd = static_cast<PrdOptions*>(ckalloc(sizeof(PrdOptions)));
  std::memset(call->cmd, 0, sizeof(PrdOptions));
  call->seqs = static_cast<PrdSequence**>(ckalloc(sizeof(PrdSequence*) * PRD_MAX_SEQUENCES));
  // MainDealloc hands every slot to FreeSeq, which ignores null, so unused slots must not keep the
  // uncleared bytes of ckalloc.
  for (int i = 0; i < PRD_MAX_SEQUENCES; i++) call->seqs[i] = nullptr;
  call->train = static_cast<PrdTrain*>(ckalloc(sizeof(PrdTrain)));
  std::memset(call->train, 0, sizeof(PrdTrain));
}

void FreeSeq(PrdSequence* s) {
  if (!s) return;
  for (char* t : {s->name, s->description, s->residues, s->gapped, s->predicted, s->observed, s->fragmentStates})
    prdFree(t);
  // Only the first nHomologues slots are taken as names. They go before the table that points to
  // them, just as the record itself goes last.
  for (int i = 0; s->homologues && i < s->nHomologues; i++) prdFree(s->homologues[i]);
  prdFree(s->homologues);
  prdFree(s->support);
  for (float* p : s->profile) prdFree(p);
  for (float* r : s->rel) prdFree(r);
  prdFree(s);
}

void MainDealloc(PrdCall* call) {
  FreeFloatMatrix(call->Bridge1, PRD_RESIDUES);
  FreeFloatMatrix(call->Bridge2, PRD_RESIDUES);
  FreeFloatMatrix(call->Bridge3, PRD_RESIDUES);
  FreeFloatMatrix(call->Alpha, PRD_RESIDUES);
  FreeFloatCube(call->MbrMat, PRD_WINDOW, PRD_RESIDUES);
  if (call->seqs)
    for (int i = 0; i < PRD_MAX_SEQUENCES; i++) FreeSeq(call->seqs[i]);
  prdFree(call->seqs);
  prdFree(call->cmd);
  // The tables are released while the record that holds their pointers still exists.
  if (call->train) prdFreeTrainTables(call->train);
  prdFree(call->train);
  // Leaves null pointers behind, so a second MainDealloc on the same call frees nothing.
  std::memset(call, 0, sizeof *call);
}
