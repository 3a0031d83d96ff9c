// The RXN line reader shared by the reaction readers and the RD file
// reader: one line of RXN text fed to the Molfile reader's state, whose
// states 20 to 22 are the reaction header's.
#ifndef VKB_CHEM_MODEL_REACTION_H
#define VKB_CHEM_MODEL_REACTION_H

#include <cstdint>

#include "chem/model/chemical.h"

struct S_KEMB;
class KivStringVector;

// States of S_KEMB::state kept by the RXN reader; lower values are the
// Molfile reader's, the molecule being read.
enum : uint32_t {
  RXN_SEEK = 20,    // before "$RXN"
  RXN_HEADER = 21,  // the header lines and the counts line
  RXN_COUNTS = 22,  // counts read, no "$MOL" yet
};

// Feeds one line of RXN text: completed molecules go to the reaction's
// reactants while fewer than the announced reactants were read, then to
// its products. done is set when the line ended a reaction and started the
// next one's header. names is passed to the Molfile reader. False: the
// text is malformed.
bool rxn_process_line(KivString& line, Reaction* reaction, S_KEMB& reader,
                      KivStringVector* names, bool& done);

#endif
