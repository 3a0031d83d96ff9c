// The make reaction command, which applies one reaction to arrays of
// reagents and gathers the products in a result table (or an SD file),
// and the printer of a table's reactions as RXN text for show.
#ifndef VKB_CHEM_COMMANDS_REACTCMD_H
#define VKB_CHEM_COMMANDS_REACTCMD_H

struct S_VATB;

// make reaction r reagent1 reagent2 ... [output=s] [filter=s] [name=s]
// [label=i] [all|only] [keep] [ring]. 1, or 0 after an error.
int vkMakeReaction();
// The reactions of the rows of table whose mask word has bit rowBit, as
// RXN text; flags unused. 1, or 0 when the table has no reaction column.
int shTableReaction(const S_VATB* table, int rowBit, unsigned long long flags);

#endif
