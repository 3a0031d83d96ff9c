// The branches of the String function kept apart from its dispatcher:
// structured shell values (fstringobj.cpp) and atom selections
// (fstringsel.cpp). Each returns 1 with the result on the call word, 0
// after its message, or -1 when the arguments go on to the next prototypes.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FSTRING_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FSTRING_H

struct S_CMWD;

// "[1653] wrong arguments. %s" with the help text; 0.
int stringWrongArguments();

// Structured values: one call per prototype row of the dispatcher.
int stringOfSequence(S_CMWD* w);
int stringOfTableMolecules(S_CMWD* w);
int stringOfTableFormat(S_CMWD* w);
int stringOfDate(S_CMWD* w);
int stringOfModel(S_CMWD* w);
int stringOfItems(S_CMWD* w);          // rows 25-30
int stringOfMatrixTree(S_CMWD* w);     // row 41
int stringOfAlignment(S_CMWD* w);      // row 44
int stringOfLoopEntry(S_CMWD* w);      // row 45
int stringOfFirstMolfile(S_CMWD* w);   // row 46
int stringOfGuideTree(S_CMWD* w);      // row 47
int stringOfProjection(S_CMWD* w);     // rows 54-57
int stringOfMacro(S_CMWD* w);          // row 60
int stringOfSlide(S_CMWD* w);          // row 61

// Atom selections: rows 50-53 and 58-59.
int stringOfSelection(S_CMWD* w);
int stringOfSelectionPdb(S_CMWD* w);
int stringOfSelectionFormula(S_CMWD* w);

#endif
