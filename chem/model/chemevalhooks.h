// Installs the chemistry table through which the expression evaluator's
// Chemical built-in functions read chemicals and reactions.
#ifndef VKB_CHEM_MODEL_CHEMEVALHOOKS_H
#define VKB_CHEM_MODEL_CHEMEVALHOOKS_H

// Installs the table (idempotent); true.
bool chemInstallEvalHooks();

#include <cstdint>

class ChemicalData;

// While one is alive (one pass of an expression over the rows of a table),
// a pattern text the fragment count reads is read once and its chemical
// and match state kept for the later rows; the last scope to end lets them go. Nothing a
// pass evaluates changes what a text reads as. The scope is also a pass of
// content keys (ContentKeyPass): each chemical counted in keeps the key it
// had when its first count began.
class ChemPatternScope {
public:
  ChemPatternScope();
  ~ChemPatternScope();
  ChemPatternScope(const ChemPatternScope&) = delete;
  ChemPatternScope& operator=(const ChemPatternScope&) = delete;

private:
  // The patterns' match states, kept as long (a PatternCountScope), and
  // the pass of keys.
  void* counts_;
  void* keys_;
};

// The content key of a chemical (0 for none): equal for a chemical not
// edited since, another after an edit of anything a count reads. In an
// open scope, the key the first count of it in the scope saw (0 when no
// count searched it).
uint64_t chemContentKey(const ChemicalData* c);

#endif
