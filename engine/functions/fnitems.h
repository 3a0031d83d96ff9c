// The forms of Name that read the names carried by the items of a parray
// (engine/functions/fnameitems.cpp); slot holds the out-arguments of the
// matched prototype line, the parray first.
#ifndef VKB_ENGINE_FUNCTIONS_FNITEMS_H
#define VKB_ENGINE_FUNCTIONS_FNITEMS_H

struct S_CMWD;

// "S(k)": the keys of a collection, in key order.
int nameCollectionKeys(S_CMWD* w, long long* slot);
// "S(X)": the chemicals' names; the array carries the chemical-names flag.
int nameChemicals(S_CMWD* w, long long* slot);
// "S(W)", "S(w)", "S(O)": the names of slide, image and object items, ""
// for an empty item, a nameless image or a handle without an object.
int nameSlides(S_CMWD* w, long long* slot);
int nameImages(S_CMWD* w, long long* slot);
int nameObjects(S_CMWD* w, long long* slot);
// "S(Vc)" with "column": the column names kept in a vector array's extras,
// none when it has none.
int nameVectorColumns(S_CMWD* w, long long* slot);

#endif
