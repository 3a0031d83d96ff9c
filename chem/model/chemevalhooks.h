// Installs the chemistry table through which the expression evaluator's
// Chemical built-in functions read chemicals and reactions.
#ifndef VKB_CHEM_MODEL_CHEMEVALHOOKS_H
#define VKB_CHEM_MODEL_CHEMEVALHOOKS_H

// Installs the table (idempotent); true.
bool chemInstallEvalHooks();

#endif
