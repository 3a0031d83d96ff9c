// What the interpreter needs of the substructure search until that
// subsystem is built: chemkeys_, the default make-key patterns (SMILES
// dialect with * for any atom and ? for any bond); key i gives bit i.
#include "engine/shell/substructure_services.h"

const char* const chemkeys_[CHEMKEYS_COUNT + 1] = {
    "[CH3]", "[CH2][CH2]", "[CH2][CH2][CH2][CH2]",
    "[CH2][CH2][CH2][CH2][CH2][CH2][CH2][CH2]", "C(*)(*)(*)*",
    "*?*[CH](*?*)*?*", "*?*C(*?*)(*?*)*?*", "C=C", "C=C(*?*)*?*",
    "*?*C(*?*)=C(*?*)*?*", "C#C", "C=CC=C", "*=CC=*", "C=C=C",
    "*:C(:*)C(:*):*", "*:C(:*)C=*", "*:C(:*)C(*)(*)*", "*=[CH2]", "*=O",
    "*O*", "C(=O)=O", "*:C(:*)C(=O)=O", "[CH]=O", "CC(=O)C", "[OH]", "OO",
    "*C(*)[OH]", "*:C(:*)[OH]", "[CH2][OH]", "OCCO", "*:C(:*)O*?*", "COC",
    "OCO", "O(C=O)O", "C(=O)OC", "C(=O)OC(=O)", "CN", "[NH]", "C(=O)NC",
    "C(=O)[NH2]", "*:C(:*)N", "C=N", "C#N", "C:N:C", "N?C(?N)?N", "N?C?N",
    "N=N", "N:N", "NN", "N?N?N", "C?N(?C)?C", "N(=O)=O", "NO", "C=S",
    "C[SH]", "CSC", "*1?*?*?1", "*1?*?*?*?1", "*1?*?*?*?*?1",
    "*1?*?*?*?*?*?1", "*1?*?*?*?*?*?*?1", "*1?*(*?*)?*(*?*)?*?*?1",
    "*1?*(*?*)?*?*(*?*)?*?1",
    "*1?*?*?*?*(?2)?*(?1)?*?*(?3)?*(?*?*?*?*?3)?*?2",
    "*1?*?*?*?*(?2)?*(?1)?*(?3)?*(?*?*?*?*?3)?*?*?2", "*1:*:*:*:*:*:1",
    "*1:C(*?*):C(*?*):*:*:*:1", "*1:C(*?*):*:C(*?*):*:*:1",
    "*1:C(*?*):*:*:C(*?*):*:1", "*1:*:*:*:*(:2):*(:1):*:*:*:*:2",
    "*1:*:*:*:*(2):*(:1)*?*?*?*2", "*1:*:*:*:*(2):*(:1)*?*?*2", "*1=***=*1",
    "*1****1", "*1*****1", "OP(=O)(=O)?O", "OP(O)O", "OP(=O)O", "S(=O)",
    "S(=O)(=O)", "SS", "SN", "SP", "S=P", "PN", "CP", "C[F]", "*[F]",
    "C[Cl]", "*[Cl]", "C[Br]", "*[Br]", "C[I]", "*[I]", "C[Si]", "O[Si]",
    nullptr};
