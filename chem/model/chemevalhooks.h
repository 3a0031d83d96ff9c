// Installs the chemistry table through which the expression evaluator's
// Chemical built-in functions read chemicals and reactions.
#ifndef VKB_CHEM_MODEL_CHEMEVALHOOKS_H
#define VKB_CHEM_MODEL_CHEMEVALHOOKS_H

// Installs the table (idempotent); true.
bool chemInstallEvalHooks();

// While one is alive (one pass of an expression over the rows of a table),
// a pattern text the fragment count reads is read once and its chemical
// and match state kept for the later rows; the last scope to end lets them go. Nothing a
// pass evaluates changes what a text reads as.
class ChemPatternScope {
public:
  ChemPatternScope();
  ~ChemPatternScope();
  ChemPatternScope(const ChemPatternScope&) = delete;
  ChemPatternScope& operator=(const ChemPatternScope&) = delete;

private:
  // The patterns' match states, kept as long (a PatternCountScope).
  void* counts_;
};

#endif
