// Least form of the compressed SMILES decoder until the compressed text
// family (kivhuffman) is built: nothing decodes, so a text that begins
// with a digit is not read.
#include "chem/smartsparser.h"

KivString huffman_decode_smiles(const KivString&) { return KivString(); }
