// Result tables of the cheminformatics commands: generated chemicals made
// into a shell table beside the source rows they came from (numbered and
// coloured per source row), and a plain one-column table of a chemical
// list.
#ifndef VKB_CHEM_COMMANDS_RESULTTABLES_H
#define VKB_CHEM_COMMANDS_RESULTTABLES_H

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "chem/model/chemical.h"
#include "tables/shell/vektable.h"

// The shell table name: "mol" (the chemicals), "idx" (sources[i], variable
// flag 0x2000), with a source table its columns other than "mol" taken
// through "idx", and the molecule-name column. With a source table the
// rows of one source row form a group: named "%name_<tag><n>" when two or
// more, labelled 3 and 4 alternately with label on. 1, or 0 after the
// message "cannot create result table '%s'".
int mkResultChemTable(const KivString& name, const GVector<Chemical>& chemicals, const VekTable& source,
                      const NumVector<int>& sources, bool label, char tag);

// The shell table name with one chemical column "mol"; a null table when
// it cannot be made (no message).
VekTable vector2table(const GVector<Chemical>& chemicals, const KivString& name);

#endif
