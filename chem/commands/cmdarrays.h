// What the cheminformatics commands share when they read their words: the
// value vector of an integer, real or string array word, the text of an
// array's name after its table's point, and the chemical array a word
// gives (a chemical parray, or the chemical column of a table).
#ifndef VKB_CHEM_COMMANDS_CMDARRAYS_H
#define VKB_CHEM_COMMANDS_CMDARRAYS_H

class KivString;
class KivVariantVector;
struct S_CMWD;
struct S_VAPTAY;

// True for an integer, real or string array word (constant or variable).
bool isValueArrayWord(const S_CMWD* w);
// The values of such a word, one per element, in order.
KivVariantVector valueArrayOf(const S_CMWD* w);
// The array word's name after the first '.', or the whole name.
KivString valueArrayName(const S_CMWD* w);
// The parray of a parray word, or the chemical column of a table word;
// null for other words and tables without a chemical column.
S_VAPTAY* parrayOfWord(const S_CMWD* w);

// The first parray word of the current command, wherever it stands,
// taken out of the command. Null when there is none.
S_CMWD* firstParrayWord();
// Takes w out of the command (its record stays valid); the word after it.
S_CMWD* takeWord(S_CMWD* w);

#endif
