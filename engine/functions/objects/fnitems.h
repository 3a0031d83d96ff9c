// The forms of Name that read names out of one table, alignment or parray
// (engine/functions/objects/fnameitems.cpp); slot holds the out-arguments of the
// matched prototype line, the value first.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_FNITEMS_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_FNITEMS_H

struct S_CMWD;

// "S(T)": the member names of a table, columns then headers (the text
// after "table."); "s(T{table})": its name; "S(T{column})",
// "S(T{header})": the columns, the headers; "S(T{selection})": the
// selected columns, and with {all} every column when none is selected;
// "S(T{number})": the integer and real columns.
int nameTableMembers(S_CMWD* w, long long* slot);
int nameTable(S_CMWD* w, long long* slot);
int nameTableColumns(S_CMWD* w, long long* slot);
int nameTableHeaders(S_CMWD* w, long long* slot);
int nameSelectedColumns(S_CMWD* w, long long* slot);
int nameSelectedOrAllColumns(S_CMWD* w, long long* slot);
int nameNumericColumns(S_CMWD* w, long long* slot);
// "S(A)": the names of an alignment's sequences, in order; "s(Ac)" with
// "alignment": its name.
int nameAlignmentSequences(S_CMWD* w, long long* slot);
int nameAlignment(S_CMWD* w, long long* slot);
// "S(k)": the keys of a collection, in key order.
int nameCollectionKeys(S_CMWD* w, long long* slot);
// "S(X)": the chemicals' names; the array carries the chemical-names flag.
int nameChemicals(S_CMWD* w, long long* slot);
// The systematic name of each chemical item ("" for an empty one).
int nameChemicalsIupac(S_CMWD* w, long long* slot);
// "S(W)", "S(w)", "S(O)": the names of slide, image and object items, ""
// for an empty item, a nameless image or a handle without an object.
int nameSlides(S_CMWD* w, long long* slot);
int nameImages(S_CMWD* w, long long* slot);
int nameObjects(S_CMWD* w, long long* slot);
// "S(Vc)" with "column": the column names kept in a vector array's extras,
// none when it has none.
int nameVectorColumns(S_CMWD* w, long long* slot);

#endif
