// The recursive patterns of Open Babel's functional-group classification
// (SMARTS_InteLigand.txt, a quarter of them nesting "$()" in "$()") over
// rdkit-data's cdk2 ligands: each pattern's presence in each molecule is the
// comparison peer's (python3-rdkit, through tools/chem/peer_matches.py).
// Where this dialect reads a pattern otherwise, the table gives the form it
// is written in here, with the reason. (Open Babel, through the script's
// other mode, differs from python3-rdkit on one of these patterns over this
// set only: the four stereo centre forms, which python3-rdkit matches
// without asking chirality, as this matcher does without its stereo check.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "tests/engine/testshell.h"

namespace nestedsmarts_test {

// This path is checked for readability and handed to the peer script, but the test does not open
// the file itself: the patterns it compares are the ones the script prints back. The directory
// names one Open Babel release, so an installation under another release directory stops the test
// at its first assertion.
const char* kPatterns = "/usr/share/openbabel/3.1.1/SMARTS_InteLigand.txt";
// The script reads the ligands from here and echoes each one with its answers, so the molecule
// texts the test parses come from the script's output and not straight from this file. The
// assertion on 47 molecules is tied to the contents of this file.
const char* kLigands = "/usr/share/RDKit/Contrib/Fastcluster/cdk2.smi";

// Why a pattern is written otherwise here.
enum Reason : unsigned {
  // Each reason is a single bit, so a table row can combine several with "|", and the bit's
  // position is also the index of its text in reasonTexts. For this one, "[OX2H]" becomes "[OHX2]"
  // and "[CX4D4" becomes "[CD4X4": the same queries, with H and D moved ahead of X.
  kSuffixOrder = 1,       // suffixes follow in a fixed order: H, D, X, v, r, charge
  // A carbon of either kind therefore needs two symbols. "[#6]" becomes "[#6,c]", but the negated
  // "[!#6]" becomes "[!#6&!c]", because excluding both kinds needs "and" where accepting both
  // needs "or". A suffix has to be repeated on each symbol: "[#6X3]" becomes "[#6X3,cX3]".
  kAliphaticNumber = 2,   // "#6", "#7", "#8", "#15", "#16" are the aliphatic atoms
  // "$([X2])" would ask for a halogen here, so it is written "$([*X2])", where the wildcard takes
  // the connectivity as its suffix. An "X" that already follows a symbol, as in "[OX1]", needs no
  // change.
  kOpeningX = 4,          // "X" opening an alternative is the halogen
  // A leading ring query needs the wildcard and an "&" before it: "[R;" becomes "[*&R;" and "[r5]"
  // becomes "[*&r5]". Without them the bracket would be read as a label instead of a question
  // about rings.
  kOpeningR = 8,          // "R" and "r" opening an alternative are R labels
  kOpeningProperty = 16,  // other properties opening an alternative follow "*"
  // Ring membership joined to a symbol is split off with "&", so "[CX3R0;" becomes "[CX3&R0;".
  // Where the symbol itself is doubled for aromatic atoms the ring part is doubled too: "[#6X3R]"
  // becomes "[#6X3&R,cX3&R]", since "&" binds tighter than the comma.
  kRingPrimitive = 32,    // "R" is no suffix but a primitive of its own
  // "[NX3H1+0,NX4H2+;" becomes "[NX3+0&H1,NX4+&H2;": each hydrogen count moves behind its own
  // alternative. A bracket of one primitive can keep the suffix and at most reorders it, as
  // "[NX3H2]" does when it becomes "[NH2X3]".
  kHydrogensInList = 64,  // an "H" suffix counts only in a bracket of one primitive
  // In "[OX2H,OX1-]" the minus would also bind the first oxygen to charge 0, so the charged
  // alternative is wrapped: "[OX2&H,$([OX1-])]". The wrapping keeps the charge inside a bracket of
  // its own, where it can't reach the neighbouring alternatives.
  kChargeInList = 128,    // a charge in a list holds its uncharged symbols to 0
  // "[#7v5]" can stay as it is because its symbol is a number, but the aromatic form beside it
  // can't be "nv5", so the pair is written "[#7v5,n&v5]". The same rule turns an opening "r5" into
  // "*&r5" and not "*r5".
  kLowerSuffix = 256,     // "v" or "r" right after a one-letter symbol makes a symbol
  // Once a pattern accepts aromatic atoms through a list such as "[#6,c]", the bond left out
  // between two brackets would be read as single alone. "$([H1][#6])" is therefore written
  // "$([H1]-,:[#6,c])", which keeps aromatic neighbours within reach.
  kImplicitBond = 512,    // a bond without a symbol is single unless both atoms are lower case
  // The "~" supplies the bond type that a lone "@" would otherwise narrow: "@*" becomes "@~*" and
  // "!@[" becomes "!@~[". With the default type, a ring double bond would be refused by a pattern
  // that means any ring bond.
  kRingBond = 1024,       // a lone "@" bond is a single-or-aromatic ring bond
  // "[*@H]" becomes "[*;H1]": the chirality mark is dropped and the hydrogen is asked for as an
  // explicit count. Marks that stand without a hydrogen, as in "[*@]" and "[C@@]", are left in the
  // rewritten patterns.
  kChiralHydrogen = 2048, // an "H" right after a chirality mark is no count
};
// The order has to follow the bits of Reason: entry n explains the value 1 << n, so kImplicitBond,
// which is 512 or bit 9, finds its text at index 9. Some entries are two adjacent string literals
// that the language joins into one, so a comma added or lost between literals would shift the
// texts behind it. A new reason needs its bit, its text at the same position and a higher bound in
// reasonsOf.
const char* const reasonTexts[] = {
    "suffixes follow in a fixed order (H, D, X, v, r, charge)",
    "\"#n\" of C, N, O, P and S is the aliphatic atom: the aromatic one is written beside it",
    "\"X\" opening an alternative is the halogen: connectivity is a suffix of \"*\"",
    "\"R\" or \"r\" opening an alternative is an R label: ring queries follow \"*\"",
    "a property opening an alternative is written after \"*\"",
    "\"R\" is no suffix: ring membership is a primitive of its own after \"&\"",
    "an \"H\" suffix is a hydrogen query only in a bracket of one primitive: in a list it is "
    "the \"&H\" primitive",
    "a charge written in an atom list marks the whole atom and holds each atom symbol written "
    "there without a charge to charge 0: the charged primitive is a sub-query of its own",
    "a lower-case suffix right after a one-letter symbol reads as a two-letter symbol (\"nv\", "
    "\"*r\"): it is a primitive of its own after \"&\"",
    "a bond written without a symbol is single unless both atoms are plain lower-case atoms: "
    "single or aromatic is written \"-,:\"",
    "\"@\" is read before the bond symbol of its primitive, so a lone \"@\" keeps the default "
    "single-or-aromatic type: any ring bond is \"@~\", any chain bond \"!@~\"",
    "an \"H\" right after a chirality mark is read without a count; presence asks no chirality, "
    "so the centre is written as its hydrogen count",
};

// Turns the combined bits of a table row into the text shown when a comparison fails. For
// kAliphaticNumber | kImplicitBond, which is 2 + 512 = 514, bits 1 and 9 are set, so the result is
// those two texts in that order with "; " between them. A value of 0 gives an empty string.
std::string reasonsOf(unsigned reasons) {
  std::string text;
  // The bound equals the number of entries in reasonTexts. The loop walks the bits from low to
  // high, so the texts come out in the order of the enum whatever order a row names them in. A bit
  // at position 12 or above would be passed over without a message.
  for (unsigned bit = 0; bit < 12; ++bit)
    if (reasons & (1u << bit)) text += std::string(text.empty() ? "" : "; ") + reasonTexts[bit];
  // The separator is added only when some text is already there, so a single reason comes back
  // without a leading or trailing "; ".
  return text;
}

// The patterns this dialect reads otherwise, as they are written here.
struct Rewritten {
  // This is the lookup key and has to equal the script's pattern line character for character,
  // since no normalising takes place. It also has to contain "$(": the test passes over patterns
  // without one before it looks in the table, so such a row would be reported at the end as not
  // being in the file.
  const char* original;
  // The text that is parsed and matched in place of the original. It has to ask for the same atoms
  // and bonds as the original does for the peer, because its results are compared with the peer's
  // answers to the original.
  const char* ours;
  // A combination of Reason bits, used to explain a failed comparison. It has no influence on how
  // the pattern is parsed or matched, so a wrong bit misleads whoever reads the failure without
  // changing the outcome.
  unsigned reasons;
};
// Each row holds the file's text, this dialect's text and the reasons for the change; where the
// literals break across source lines has no meaning, as the compiler joins them. To read a row,
// take "[SX2H][CX4;!$(C([SX2H])~[O,S,#7,#15])]": "SX2H" turns into "SHX2" for the suffix order,
// and "#7" and "#15" gain "n" and "p" beside them for the aromatic atoms. That accounts for its
// two reasons, kAliphaticNumber and kSuffixOrder. Rows may stand in any order, since the test
// loads them into a map.
const Rewritten rewritten[] = {
    {"[CX3;$([H2]),$([H1][#6]),$(C([#6])[#6])]=[CX3;$([H2]),$([H1][#6]),$(C([#6])[#6])]",
     "[CX3;$([H2]),$([H1]-,:[#6,c]),$(C([#6,c])[#6,c])]=[CX3;$([H2]),$([H1]-,:[#6,c]),$(C([#6,c])"
     "[#6,c])]",
     kAliphaticNumber | kImplicitBond},
    {"[OX2H][CX4;!$(C([OX2H])[O,S,#7,#15])]",
     "[OHX2][CX4;!$(C([OHX2])[O,S,#7,n,#15,p])]",
     kAliphaticNumber | kSuffixOrder},
    {"[OX2H][CX4H2;!$(C([OX2H])[O,S,#7,#15])]",
     "[OHX2][CX4&H2;!$(C([OHX2])[O,S,#7,n,#15,p])]",
     kAliphaticNumber | kHydrogensInList | kSuffixOrder},
    {"[OX2H][CX4H;!$(C([OX2H])[O,S,#7,#15])]",
     "[OHX2][CX4&H;!$(C([OHX2])[O,S,#7,n,#15,p])]",
     kAliphaticNumber | kHydrogensInList | kSuffixOrder},
    {"[OX2H][CX4D4;!$(C([OX2H])[O,S,#7,#15])]",
     "[OHX2][CD4X4;!$(C([OHX2])[O,S,#7,n,#15,p])]",
     kAliphaticNumber | kSuffixOrder},
    {"[OX2]([CX4;!$(C([OX2])[O,S,#7,#15,F,Cl,Br,I])])[CX4;!$(C([OX2])[O,S,#7,#15])]",
     "[OX2]([CX4;!$(C([OX2])[O,S,#7,n,#15,p,F,Cl,Br,I])])[CX4;!$(C([OX2])[O,S,#7,n,#15,p])]",
     kAliphaticNumber},
    {"[SX2]([CX4;!$(C([OX2])[O,S,#7,#15,F,Cl,Br,I])])[CX4;!$(C([OX2])[O,S,#7,#15])]",
     "[SX2]([CX4;!$(C([OX2])[O,S,#7,n,#15,p,F,Cl,Br,I])])[CX4;!$(C([OX2])[O,S,#7,n,#15,p])]",
     kAliphaticNumber},
    {"[OX2](c)[CX4;!$(C([OX2])[O,S,#7,#15,F,Cl,Br,I])]",
     "[OX2](c)[CX4;!$(C([OX2])[O,S,#7,n,#15,p,F,Cl,Br,I])]",
     kAliphaticNumber},
    {"[SX2](c)[CX4;!$(C([OX2])[O,S,#7,#15,F,Cl,Br,I])]",
     "[SX2](c)[CX4;!$(C([OX2])[O,S,#7,n,#15,p,F,Cl,Br,I])]",
     kAliphaticNumber},
    {"[O+;!$([O]~[!#6]);!$([S]*~[#7,#8,#15,#16])]",
     "[O+;!$([O]~[!#6&!c]);!$([S]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber},
    {"[NX3+0,NX4+;!$([N]~[!#6]);!$([N]*~[#7,#8,#15,#16])]",
     "[NX3+0,NX4+;!$([N]~[!#6&!c]);!$([N]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber},
    {"[NX3H2+0,NX4H3+;!$([N][!C]);!$([N]*~[#7,#8,#15,#16])]",
     "[NX3+0&H2,NX4+&H3;!$([N][!C]);!$([N]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber | kHydrogensInList},
    {"[NX3H1+0,NX4H2+;!$([N][!C]);!$([N]*~[#7,#8,#15,#16])]",
     "[NX3+0&H1,NX4+&H2;!$([N][!C]);!$([N]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber | kHydrogensInList},
    {"[NX3H0+0,NX4H1+;!$([N][!C]);!$([N]*~[#7,#8,#15,#16])]",
     "[NX3+0&H0,NX4+&H1;!$([N][!C]);!$([N]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber | kHydrogensInList},
    {"[NX4H0+;!$([N][!C]);!$([N]*~[#7,#8,#15,#16])]",
     "[NX4+&H0;!$([N][!C]);!$([N]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber | kHydrogensInList},
    {"[NX3H1+0,NX4H2+;!$([N][!c]);!$([N]*~[#7,#8,#15,#16])]",
     "[NX3+0&H1,NX4+&H2;!$([N][!c]);!$([N]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber | kHydrogensInList},
    {"[NX3H0+0,NX4H1+;!$([N][!c]);!$([N]*~[#7,#8,#15,#16])]",
     "[NX3+0&H0,NX4+&H1;!$([N][!c]);!$([N]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber | kHydrogensInList},
    {"[NX4H0+;!$([N][!c]);!$([N]*~[#7,#8,#15,#16])]",
     "[NX4+&H0;!$([N][!c]);!$([N]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber | kHydrogensInList},
    {"[NX3H1+0,NX4H2+;$([N]([c])[C]);!$([N]*~[#7,#8,#15,#16])]",
     "[NX3+0&H1,NX4+&H2;$([N]([c])[C]);!$([N]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber | kHydrogensInList},
    {"[NX3H0+0,NX4H1+;$([N]([c])([C])[#6]);!$([N]*~[#7,#8,#15,#16])]",
     "[NX3+0&H0,NX4+&H1;$([N]([c])([C])[#6,c]);!$([N]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber | kHydrogensInList},
    {"[NX4H0+;$([N]([c])([C])[#6][#6]);!$([N]*~[#7,#8,#15,#16])]",
     "[NX4+&H0;$([N]([c])([C])[#6,c]-,:[#6,c]);!$([N]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber | kHydrogensInList | kImplicitBond},
    {"[N+;!$([N]~[!#6]);!$(N=*);!$([N]*~[#7,#8,#15,#16])]",
     "[N+;!$([N]~[!#6&!c]);!$(N=*);!$([N]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber},
    {"[SX2H][CX4;!$(C([SX2H])~[O,S,#7,#15])]",
     "[SHX2][CX4;!$(C([SHX2])~[O,S,#7,n,#15,p])]",
     kAliphaticNumber | kSuffixOrder},
    {"[SX2]([CX4;!$(C([SX2])[O,S,#7,#15,F,Cl,Br,I])])[CX4;!$(C([SX2])[O,S,#7,#15])]",
     "[SX2]([CX4;!$(C([SX2])[O,S,#7,n,#15,p,F,Cl,Br,I])])[CX4;!$(C([SX2])[O,S,#7,n,#15,p])]",
     kAliphaticNumber},
    {"[SX2](c)[CX4;!$(C([SX2])[O,S,#7,#15])]",
     "[SX2](c)[CX4;!$(C([SX2])[O,S,#7,n,#15,p])]",
     kAliphaticNumber},
    {"[OX2H][CX4;!$(C([OX2H])[O,S,#7,#15,F,Cl,Br,I])][CX4;!$(C([N])[O,S,#7,#15])][NX3;!$(NC="
     "[O,S,N])]",
     "[OHX2][CX4;!$(C([OHX2])[O,S,#7,n,#15,p,F,Cl,Br,I])][CX4;!$(C([N])[O,S,#7,n,#15,p])][NX3;!$("
     "NC=[O,S,N])]",
     kAliphaticNumber | kSuffixOrder},
    {"[OX2H][CX4;!$(C([OX2H])[O,S,#7,#15])][CX4;!$(C([OX2H])[O,S,#7,#15])][OX2H]",
     "[OHX2][CX4;!$(C([OHX2])[O,S,#7,n,#15,p])][CX4;!$(C([OHX2])[O,S,#7,n,#15,p])][OHX2]",
     kAliphaticNumber | kSuffixOrder},
    {"[OX2H][CX4;!$(C([OX2H])([OX2H])[O,S,#7,#15])][OX2H]",
     "[OHX2][CX4;!$(C([OHX2])([OHX2])[O,S,#7,n,#15,p])][OHX2]",
     kAliphaticNumber | kSuffixOrder},
    {"[$([CX3H][#6]),$([CX3H2])]=[OX1]",
     "[$([CHX3][#6,c]),$([CH2X3])]=[OX1]",
     kAliphaticNumber | kSuffixOrder},
    {"[$([CX3H][#6]),$([CX3H2])]=[SX1]",
     "[$([CHX3][#6,c]),$([CH2X3])]=[SX1]",
     kAliphaticNumber | kSuffixOrder},
    {"[NX2;$([N][#6]),$([NH]);!$([N][CX3]=[#7,#8,#15,#16])]=[CX3;$([CH2]),$([CH][#6]),$([C]([#6])"
     "[#6])]",
     "[NX2;$([N][#6,c]),$([NH]);!$([N][CX3]=[#7,n,#8,o,#15,p,#16,s])]=[CX3;$([CH2]),$([CH]"
     "[#6,c]),$([C]([#6,c])[#6,c])]",
     kAliphaticNumber},
    {"[NX3+;!$([N][!#6]);!$([N][CX3]=[#7,#8,#15,#16])]",
     "[NX3+;!$([N][!#6&!c]);!$([N][CX3]=[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber},
    {"[NX2](=[CX3;$([CH2]),$([CH][#6]),$([C]([#6])[#6])])[OX2H]",
     "[NX2](=[CX3;$([CH2]),$([CH][#6,c]),$([C]([#6,c])[#6,c])])[OHX2]",
     kAliphaticNumber | kSuffixOrder},
    {"[NX2](=[CX3;$([CH2]),$([CH][#6]),$([C]([#6])[#6])])[OX2][#6;!$(C=[#7,#8])]",
     "[NX2](=[CX3;$([CH2]),$([CH][#6,c]),$([C]([#6,c])[#6,c])])[OX2][#6,c;!$(C=[#7,n,#8,o])]",
     kAliphaticNumber},
    {"[OX2]([#6;!$(C=[O,S,N])])[CX4;!$(C(O)(O)[!#6])][OX2][#6;!$(C=[O,S,N])]",
     "[OX2]([#6,c;!$(C=[O,S,N])])[CX4;!$(C(O)(O)[!#6&!c])][OX2][#6,c;!$(C=[O,S,N])]",
     kAliphaticNumber},
    {"[OX2H][CX4;!$(C(O)(O)[!#6])][OX2][#6;!$(C=[O,S,N])]",
     "[OHX2][CX4;!$(C(O)(O)[!#6&!c])][OX2][#6,c;!$(C=[O,S,N])]",
     kAliphaticNumber | kSuffixOrder},
    {"[NX3v3;!$(NC=[#7,#8,#15,#16])]([#6])[CX4;!$(C(N)(N)[!#6])][NX3v3;!$(NC=[#7,#8,#15,#16])][#6]",
     "[NX3v3;!$(NC=[#7,n,#8,o,#15,p,#16,s])]([#6,c])[CX4;!$(C(N)(N)[!#6&!c])][NX3v3;!$(NC="
     "[#7,n,#8,o,#15,p,#16,s])][#6,c]",
     kAliphaticNumber},
    {"[NX3v3;!$(NC=[#7,#8,#15,#16])]([#6])[CX4;!$(C(N)(N)[!#6])][OX2H]",
     "[NX3v3;!$(NC=[#7,n,#8,o,#15,p,#16,s])]([#6,c])[CX4;!$(C(N)(N)[!#6&!c])][OHX2]",
     kAliphaticNumber | kSuffixOrder},
    {"[SX2]([#6;!$(C=[O,S,N])])[CX4;!$(C(S)(S)[!#6])][SX2][#6;!$(C=[O,S,N])]",
     "[SX2]([#6,c;!$(C=[O,S,N])])[CX4;!$(C(S)(S)[!#6&!c])][SX2][#6,c;!$(C=[O,S,N])]",
     kAliphaticNumber},
    {"[SX2]([#6;!$(C=[O,S,N])])[CX4;!$(C(S)(S)[!#6])][OX2H]",
     "[SX2]([#6,c;!$(C=[O,S,N])])[CX4;!$(C(S)(S)[!#6&!c])][OHX2]",
     kAliphaticNumber | kSuffixOrder},
    {"[NX3v3,SX2,OX2;!$(*C=[#7,#8,#15,#16])][CX4;!$(C([N,S,O])([N,S,O])[!#6])][FX1,ClX1,BrX1,IX1]",
     "[NX3v3,SX2,OX2;!$(*C=[#7,n,#8,o,#15,p,#16,s])][CX4;!$(C([N,S,O])([N,S,O])[!#6&!c])]"
     "[FX1,ClX1,BrX1,IX1]",
     kAliphaticNumber},
    {"[NX3v3,SX2,OX2;!$(*C=[#7,#8,#15,#16])][CX4;!$(C([N,S,O])([N,S,O])[!#6])]"
     "[FX1,ClX1,BrX1,IX1,NX3v3,SX2,OX2;!$(*C=[#7,#8,#15,#16])]",
     "[NX3v3,SX2,OX2;!$(*C=[#7,n,#8,o,#15,p,#16,s])][CX4;!$(C([N,S,O])([N,S,O])[!#6&!c])]"
     "[FX1,ClX1,BrX1,IX1,NX3v3,SX2,OX2;!$(*C=[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber},
    {"[NX3v3,SX2,OX2;$(**=[#7,#8,#15,#16])][CX4;!$(C([N,S,O])([N,S,O])[!#6])][FX1,ClX1,BrX1,IX1]",
     "[NX3v3,SX2,OX2;$(**=[#7,n,#8,o,#15,p,#16,s])][CX4;!$(C([N,S,O])([N,S,O])[!#6&!c])]"
     "[FX1,ClX1,BrX1,IX1]",
     kAliphaticNumber},
    {"[NX3v3,SX2,OX2;$(**=[#7,#8,#15,#16])][CX4;!$(C([N,S,O])([N,S,O])[!#6])][NX3v3,SX2,OX2;!$("
     "*C=[#7,#8,#15,#16])]",
     "[NX3v3,SX2,OX2;$(**=[#7,n,#8,o,#15,p,#16,s])][CX4;!$(C([N,S,O])([N,S,O])[!#6&!c])]"
     "[NX3v3,SX2,OX2;!$(*C=[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber},
    {"[NX3v3,SX2,OX2;$(**=[#7,#8,#15,#16])][CX4;!$(C([N,S,O])([N,S,O])[!#6])]"
     "[FX1,ClX1,BrX1,IX1,NX3v3,SX2,OX2;!$(*C=[#7,#8,#15,#16])]",
     "[NX3v3,SX2,OX2;$(**=[#7,n,#8,o,#15,p,#16,s])][CX4;!$(C([N,S,O])([N,S,O])[!#6&!c])]"
     "[FX1,ClX1,BrX1,IX1,NX3v3,SX2,OX2;!$(*C=[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber},
    {"[NX1]#[CX2][CX4;$([CH2]),$([CH]([CX2])[#6]),$(C([CX2])([#6])[#6])][OX2H]",
     "[NX1]#[CX2][CX4;$([CH2]),$([CH]([CX2])[#6,c]),$(C([CX2])([#6,c])[#6,c])][OHX2]",
     kAliphaticNumber | kSuffixOrder},
    {"[OX2H][CX3;$([H1]),$(C[#6])]=[CX3]",
     "[OHX2][CX3;$([H1]),$(C[#6,c])]=[CX3]",
     kAliphaticNumber | kSuffixOrder},
    {"[OX2H][CX3;$([H1]),$(C[#6])]=[CX3;$([H1]),$(C[#6])][OX2H]",
     "[OHX2][CX3;$([H1]),$(C[#6,c])]=[CX3;$([H1]),$(C[#6,c])][OHX2]",
     kAliphaticNumber | kSuffixOrder},
    {"[OX2]([#6;!$(C=[N,O,S])])[CX3;$([H0][#6]),$([H1])]=[CX3]",
     "[OX2]([#6,c;!$(C=[N,O,S])])[CX3;$([H0]-,:[#6,c]),$([H1])]=[CX3]",
     kAliphaticNumber | kImplicitBond},
    {"[OX2]([CX3]=[OX1])[#6X3;$([#6][#6]),$([H1])]=[#6X3;!$(C[OX2H])]",
     "[OX2]([CX3]=[OX1])[#6X3,cX3;$([#6,c]-,:[#6,c]),$([H1])]=[#6X3,cX3;!$(C[OHX2])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[NX3;$([NH2][CX3]),$([NH1]([CX3])[#6]),$([N]([CX3])([#6])[#6]);!$([N]*=[#7,#8,#15,#16])]"
     "[CX3;$([CH]),$([C][#6])]=[CX3]",
     "[NX3;$([NH2][CX3]),$([NH1]([CX3])[#6,c]),$([N]([CX3])([#6,c])[#6,c]);!$([N]*="
     "[#7,n,#8,o,#15,p,#16,s])][CX3;$([CH]),$([C][#6,c])]=[CX3]",
     kAliphaticNumber},
    {"[SX2H][CX3;$([H1]),$(C[#6])]=[CX3]",
     "[SHX2][CX3;$([H1]),$(C[#6,c])]=[CX3]",
     kAliphaticNumber | kSuffixOrder},
    {"[SX2]([#6;!$(C=[N,O,S])])[CX3;$(C[#6]),$([CH])]=[CX3]",
     "[SX2]([#6,c;!$(C=[N,O,S])])[CX3;$(C[#6,c]),$([CH])]=[CX3]",
     kAliphaticNumber},
    {"[CX3;$([R0][#6]),$([H1R0])](=[OX1])[ClX1]",
     "[CX3;$([*&R0]-,:[#6,c]),$([*&H1&R0])](=[OX1])[ClX1]",
     kAliphaticNumber | kImplicitBond | kOpeningR | kRingPrimitive},
    {"[CX3;$([R0][#6]),$([H1R0])](=[OX1])[FX1]",
     "[CX3;$([*&R0]-,:[#6,c]),$([*&H1&R0])](=[OX1])[FX1]",
     kAliphaticNumber | kImplicitBond | kOpeningR | kRingPrimitive},
    {"[CX3;$([R0][#6]),$([H1R0])](=[OX1])[BrX1]",
     "[CX3;$([*&R0]-,:[#6,c]),$([*&H1&R0])](=[OX1])[BrX1]",
     kAliphaticNumber | kImplicitBond | kOpeningR | kRingPrimitive},
    {"[CX3;$([R0][#6]),$([H1R0])](=[OX1])[IX1]",
     "[CX3;$([*&R0]-,:[#6,c]),$([*&H1&R0])](=[OX1])[IX1]",
     kAliphaticNumber | kImplicitBond | kOpeningR | kRingPrimitive},
    {"[CX3;$([R0][#6]),$([H1R0])](=[OX1])[FX1,ClX1,BrX1,IX1]",
     "[CX3;$([*&R0]-,:[#6,c]),$([*&H1&R0])](=[OX1])[FX1,ClX1,BrX1,IX1]",
     kAliphaticNumber | kImplicitBond | kOpeningR | kRingPrimitive},
    {"[CX3;$([R0][#6]),$([H1R0])](=[OX1])[$([OX2H]),$([OX1-])]",
     "[CX3;$([*&R0]-,:[#6,c]),$([*&H1&R0])](=[OX1])[$([OHX2]),$([OX1-])]",
     kAliphaticNumber | kImplicitBond | kOpeningR | kRingPrimitive | kSuffixOrder},
    {"[CX3;$([R0][#6]),$([H1R0])](=[OX1])[OX2][#6;!$(C=[O,N,S])]",
     "[CX3;$([*&R0]-,:[#6,c]),$([*&H1&R0])](=[OX1])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kOpeningR | kRingPrimitive},
    {"[#6][#6X3R](=[OX1])[#8X2][#6;!$(C=[O,N,S])]",
     "[#6,c]-,:[#6X3&R,cX3&R](=[OX1])-,:[#8X2,oX2]-,:[#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[CX3;$([H0][#6]),$([H1])](=[OX1])[#8X2][CX3;$([H0][#6]),$([H1])](=[OX1])",
     "[CX3;$([H0]-,:[#6,c]),$([H1])](=[OX1])[#8X2,oX2][CX3;$([H0]-,:[#6,c]),$([H1])](=[OX1])",
     kAliphaticNumber | kImplicitBond},
    {"[$([#6X3H0][#6]),$([#6X3H])](=[!#6])[!#6]",
     "[$([#6X3&H0,cX3&H0]-,:[#6,c]),$([#6X3&H,cX3&H])](=[!#6&!c])-,:[!#6&!c]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[CX3;!R;$([C][#6]),$([CH]);$([C](=[OX1])[$([SX2H]),$([SX1-])]),$([C](=[SX1])[$([OX2H]),$("
     "[OX1-])])]",
     "[CX3;!R;$([C][#6,c]),$([CH]);$([C](=[OX1])[$([SHX2]),$([SX1-])]),$([C](=[SX1])[$([OHX2]),$("
     "[OX1-])])]",
     kAliphaticNumber | kRingPrimitive | kSuffixOrder},
    {"[CX3;$([R0][#6]),$([H1R0])](=[OX1])[SX2][#6;!$(C=[O,N,S])]",
     "[CX3;$([*&R0]-,:[#6,c]),$([*&H1&R0])](=[OX1])[SX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kOpeningR | kRingPrimitive},
    {"[#6][#6X3R](=[OX1])[#16X2][#6;!$(C=[O,N,S])]",
     "[#6,c]-,:[#6X3&R,cX3&R](=[OX1])-,:[#16X2,sX2]-,:[#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[CX3;$([H0][#6]),$([H1])](=[SX1])[OX2][#6;!$(C=[O,N,S])]",
     "[CX3;$([H0]-,:[#6,c]),$([H1])](=[SX1])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[#6][#6X3R](=[SX1])[#8X2][#6;!$(C=[O,N,S])]",
     "[#6,c]-,:[#6X3&R,cX3&R](=[SX1])-,:[#8X2,oX2]-,:[#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[CX3;$([H0][#6]),$([H1])](=[SX1])[FX1,ClX1,BrX1,IX1]",
     "[CX3;$([H0]-,:[#6,c]),$([H1])](=[SX1])[FX1,ClX1,BrX1,IX1]",
     kAliphaticNumber | kImplicitBond},
    {"[CX3;!R;$([C][#6]),$([CH]);$([C](=[SX1])[SX2H])]",
     "[CX3;!R;$([C][#6,c]),$([CH]);$([C](=[SX1])[SHX2])]",
     kAliphaticNumber | kRingPrimitive | kSuffixOrder},
    {"[CX3;!R;$([C][#6]),$([CH]);$([C](=[SX1])[SX2][#6;!$(C=[O,N,S])])]",
     "[CX3;!R;$([C][#6,c]),$([CH]);$([C](=[SX1])[SX2][#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kRingPrimitive},
    {"[#6][#6X3R](=[SX1])[#16X2][#6;!$(C=[O,N,S])]",
     "[#6,c]-,:[#6X3&R,cX3&R](=[SX1])-,:[#16X2,sX2]-,:[#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[CX3;$([R0][#6]),$([H1R0])](=[OX1])[#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C="
     "[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[CX3;$([*&R0]-,:[#6,c]),$([*&H1&R0])](=[OX1])[#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C="
     "[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond | kOpeningR | kRingPrimitive},
    {"[CX3;$([R0][#6]),$([H1R0])](=[OX1])[NX3H2]",
     "[CX3;$([*&R0]-,:[#6,c]),$([*&H1&R0])](=[OX1])[NH2X3]",
     kAliphaticNumber | kImplicitBond | kOpeningR | kRingPrimitive | kSuffixOrder},
    {"[CX3;$([R0][#6]),$([H1R0])](=[OX1])[#7X3H1][#6;!$(C=[O,N,S])]",
     "[CX3;$([*&R0]-,:[#6,c]),$([*&H1&R0])](=[OX1])[#7X3&H1,nX3&H1]-,:[#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kOpeningR | kRingPrimitive | kSuffixOrder},
    {"[CX3;$([R0][#6]),$([H1R0])](=[OX1])[#7X3H0]([#6;!$(C=[O,N,S])])[#6;!$(C=[O,N,S])]",
     "[CX3;$([*&R0]-,:[#6,c]),$([*&H1&R0])](=[OX1])[#7X3&H0,nX3&H0](-,:[#6,c;!$(C=[O,N,S])])-,:"
     "[#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kOpeningR | kRingPrimitive | kSuffixOrder},
    {"[#6R][#6X3R](=[OX1])[#7X3;$([H1][#6;!$(C=[O,N,S])]),$([H0]([#6;!$(C=[O,N,S])])[#6;!$(C="
     "[O,N,S])])]",
     "[#6&R,c&R]-,:[#6X3&R,cX3&R](=[OX1])-,:[#7X3,nX3;$([H1]-,:[#6,c;!$(C=[O,N,S])]),$([H0](-,:"
     "[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[#6X3;$([H0][#6]),$([H1])](=[OX1])[#7X3H0]([#6])[#6X3;$([H0][#6]),$([H1])](=[OX1])",
     "[#6X3,cX3;$([H0]-,:[#6,c]),$([H1])](=[OX1])-,:[#7X3&H0,nX3&H0](-,:[#6,c])-,:[#6X3,cX3;$("
     "[H0]-,:[#6,c]),$([H1])](=[OX1])",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[#6X3;$([H0][#6]),$([H1])](=[OX1])[#7X3H0]([!#6])[#6X3;$([H0][#6]),$([H1])](=[OX1])",
     "[#6X3,cX3;$([H0]-,:[#6,c]),$([H1])](=[OX1])-,:[#7X3&H0,nX3&H0](-,:[!#6&!c])-,:[#6X3,cX3;$("
     "[H0]-,:[#6,c]),$([H1])](=[OX1])",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[#6X3;$([H0][#6]),$([H1])](=[OX1])[#7X3H1][#6X3;$([H0][#6]),$([H1])](=[OX1])",
     "[#6X3,cX3;$([H0]-,:[#6,c]),$([H1])](=[OX1])-,:[#7X3&H1,nX3&H1]-,:[#6X3,cX3;$([H0]-,:"
     "[#6,c]),$([H1])](=[OX1])",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[$([CX3;!R][#6]),$([CX3H;!R])](=[SX1])[#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$("
     "C=[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[$([CX3;!R][#6,c]),$([CX3&H;!R])](=[SX1])-,:[#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C="
     "[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kHydrogensInList | kImplicitBond | kRingPrimitive},
    {"[#6R][#6X3R](=[SX1])[#7X3;$([H1][#6;!$(C=[O,N,S])]),$([H0]([#6;!$(C=[O,N,S])])[#6;!$(C="
     "[O,N,S])])]",
     "[#6&R,c&R]-,:[#6X3&R,cX3&R](=[SX1])-,:[#7X3,nX3;$([H1]-,:[#6,c;!$(C=[O,N,S])]),$([H0](-,:"
     "[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[#6X3;$([H0][#6]),$([H1])](=[OX1])[#8X2][#7X2]=,:[#6X3;$([H0]([#6])[#6]),$([H1][#6]),$("
     "[H2])]",
     "[#6X3,cX3;$([H0]-,:[#6,c]),$([H1])](=[OX1])-,:[#8X2,oX2]-,:[#7X2,nX2]=,:[#6X3,cX3;$([H0]("
     "-,:[#6,c])-,:[#6,c]),$([H1]-,:[#6,c]),$([H2])]",
     kAliphaticNumber | kImplicitBond},
    {"[NX3;!$(NC=[O,S])][CX3;$([CH]),$([C][#6])]=[NX2;!$(NC=[O,S])]",
     "[NX3;!$(NC=[O,S])][CX3;$([CH]),$([C][#6,c])]=[NX2;!$(NC=[O,S])]",
     kAliphaticNumber},
    {"[CX3;$([H0][#6]),$([H1])](=[OX1])[#7X3;$([H1]),$([H0][#6;!$(C=[O,N,S])])][$([OX2H]),$("
     "[OX1-])]",
     "[CX3;$([H0]-,:[#6,c]),$([H1])](=[OX1])[#7X3,nX3;$([H1]),$([H0]-,:[#6,c;!$(C=[O,N,S])])]-,:"
     "[$([OHX2]),$([OX1-])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[CX3;$([H0][#6]),$([H1])](=[OX1])[#7X3;$([H1]),$([H0][#6;!$(C=[O,N,S])])][OX2][#6;!$(C="
     "[O,N,S])]",
     "[CX3;$([H0]-,:[#6,c]),$([H1])](=[OX1])[#7X3,nX3;$([H1]),$([H0]-,:[#6,c;!$(C=[O,N,S])])]"
     "[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[CX3R0;$([H0][#6]),$([H1])](=[NX2;$([H1]),$([H0][#6;!$(C=[O,N,S])])])[$([OX2H]),$([OX1-])]",
     "[CX3&R0;$([H0]-,:[#6,c]),$([H1])](=[NX2;$([H1]),$([H0]-,:[#6,c;!$(C=[O,N,S])])])[$("
     "[OHX2]),$([OX1-])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive | kSuffixOrder},
    {"[#6R][#6X3R](=,:[#7X2;$([H1]),$([H0][#6;!$(C=[O,N,S])])])[$([OX2H]),$([OX1-])]",
     "[#6&R,c&R]-,:[#6X3&R,cX3&R](=,:[#7X2,nX2;$([H1]),$([H0]-,:[#6,c;!$(C=[O,N,S])])])-,:[$("
     "[OHX2]),$([OX1-])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive | kSuffixOrder},
    {"[CX3R0;$([H0][#6]),$([H1])](=[NX2;$([H1]),$([H0][#6;!$(C=[O,N,S])])])[OX2][#6;!$(C=[O,N,S])]",
     "[CX3&R0;$([H0]-,:[#6,c]),$([H1])](=[NX2;$([H1]),$([H0]-,:[#6,c;!$(C=[O,N,S])])])[OX2][#6,c;"
     "!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[#6R][#6X3R](=,:[#7X2;$([H1]),$([H0][#6;!$(C=[O,N,S])])])[OX2][#6;!$(C=[O,N,S])]",
     "[#6&R,c&R]-,:[#6X3&R,cX3&R](=,:[#7X2,nX2;$([H1]),$([H0]-,:[#6,c;!$(C=[O,N,S])])])[OX2][#6,c;"
     "!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[CX3R0;$([H0][#6]),$([H1])](=[NX2;$([H1]),$([H0][#6;!$(C=[O,N,S])])])[$([SX2H]),$([SX1-])]",
     "[CX3&R0;$([H0]-,:[#6,c]),$([H1])](=[NX2;$([H1]),$([H0]-,:[#6,c;!$(C=[O,N,S])])])[$("
     "[SHX2]),$([SX1-])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive | kSuffixOrder},
    {"[#6R][#6X3R](=,:[#7X2;$([H1]),$([H0][#6;!$(C=[O,N,S])])])[$([SX2H]),$([SX1-])]",
     "[#6&R,c&R]-,:[#6X3&R,cX3&R](=,:[#7X2,nX2;$([H1]),$([H0]-,:[#6,c;!$(C=[O,N,S])])])-,:[$("
     "[SHX2]),$([SX1-])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive | kSuffixOrder},
    {"[CX3R0;$([H0][#6]),$([H1])](=[NX2;$([H1]),$([H0][#6;!$(C=[O,N,S])])])[SX2][#6;!$(C=[O,N,S])]",
     "[CX3&R0;$([H0]-,:[#6,c]),$([H1])](=[NX2;$([H1]),$([H0]-,:[#6,c;!$(C=[O,N,S])])])[SX2][#6,c;"
     "!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[#6R][#6X3R](=,:[#7X2;$([H1]),$([H0][#6;!$(C=[O,N,S])])])[SX2][#6;!$(C=[O,N,S])]",
     "[#6&R,c&R]-,:[#6X3&R,cX3&R](=,:[#7X2,nX2;$([H1]),$([H0]-,:[#6,c;!$(C=[O,N,S])])])[SX2][#6,c;"
     "!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[#7X3v3;!$(N([#6X3]=[#7X2])C=[O,S])][CX3R0;$([H1]),$([H0][#6])]=[NX2v3;!$(N(=[#6X3]"
     "[#7X3])C=[O,S])]",
     "[#7X3v3,nX3v3;!$(N([#6X3,cX3]=[#7X2,nX2])C=[O,S])][CX3&R0;$([H1]),$([H0]-,:[#6,c])]=[NX2v3;"
     "!$(N(=[#6X3,cX3]-,:[#7X3,nX3])C=[O,S])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[#6][#6X3R;$([H0](=[NX2;!$(N(=[#6X3][#7X3])C=[O,S])])[#7X3;!$(N([#6X3]=[#7X2])C=[O,S])]),$("
     "[H0](-[NX3;!$(N([#6X3]=[#7X2])C=[O,S])])=,:[#7X2;!$(N(=[#6X3][#7X3])C=[O,S])])]",
     "[#6,c]-,:[#6X3&R,cX3&R;$([H0](=[NX2;!$(N(=[#6X3,cX3]-,:[#7X3,nX3])C=[O,S])])-,:[#7X3,nX3;!$("
     "N([#6X3,cX3]=[#7X2,nX2])C=[O,S])]),$([H0](-[NX3;!$(N([#6X3,cX3]=[#7X2,nX2])C=[O,S])])=,:"
     "[#7X2,nX2;!$(N(=[#6X3,cX3]-,:[#7X3,nX3])C=[O,S])])]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[CX3R0;$([H0][#6]),$([H1])](=[NX2;$([H1]),$([H0][#6;!$(C=[O,N,S])])])[FX1,ClX1,BrX1,IX1]",
     "[CX3&R0;$([H0]-,:[#6,c]),$([H1])](=[NX2;$([H1]),$([H0]-,:[#6,c;!$(C=[O,N,S])])])"
     "[FX1,ClX1,BrX1,IX1]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[#6R][#6X3R](=,:[#7X2;$([H1]),$([H0][#6;!$(C=[O,N,S])])])[FX1,ClX1,BrX1,IX1]",
     "[#6&R,c&R]-,:[#6X3&R,cX3&R](=,:[#7X2,nX2;$([H1]),$([H0]-,:[#6,c;!$(C=[O,N,S])])])"
     "[FX1,ClX1,BrX1,IX1]",
     kAliphaticNumber | kImplicitBond | kRingPrimitive},
    {"[$([$([#6X3][#6]),$([#6X3H])](=[#7X2v3])[#7X3v3][#7X3v3]),$([$([#6X3][#6]),$([#6X3H])]("
     "[#7X3v3])=[#7X2v3][#7X3v3])]",
     "[$([$([#6X3,cX3]-,:[#6,c]),$([#6X3&H,cX3&H])](=[#7X2v3,nX2v3])-,:[#7X3v3,nX3v3]-,:"
     "[#7X3v3,nX3v3]),$([$([#6X3,cX3]-,:[#6,c]),$([#6X3&H,cX3&H])](-,:[#7X3v3,nX3v3])="
     "[#7X2v3,nX2v3]-,:[#7X3v3,nX3v3])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[NX3,NX4+;!$([N]~[!#6]);!$([N]*~[#7,#8,#15,#16])][C][CX3](=[OX1])[OX2H,OX1-]",
     "[NX3,$([NX4+]);!$([N]~[!#6&!c]);!$([N]*~[#7,n,#8,o,#15,p,#16,s])][C][CX3](=[OX1])[OX2&H,$("
     "[OX1-])]",
     kAliphaticNumber | kChargeInList | kHydrogensInList},
    {"[NX3;$([N][CX3](=[OX1])[C][NX3,NX4+])][C][CX3](=[OX1])[NX3;$([N][C][CX3](=[OX1])"
     "[NX3,OX2,OX1-])]",
     "[NX3;$([N][CX3](=[OX1])[C][NX3,$([NX4+])])][C][CX3](=[OX1])[NX3;$([N][C][CX3](=[OX1])"
     "[NX3,OX2,$([OX1-])])]",
     kChargeInList},
    {"[NX3;$([N][CX3](=[OX1])[C][NX3,NX4+])][C][CX3](=[OX1])[OX2H,OX1-]",
     "[NX3;$([N][CX3](=[OX1])[C][NX3,$([NX4+])])][C][CX3](=[OX1])[OX2&H,$([OX1-])]",
     kChargeInList | kHydrogensInList},
    {"[NX3,NX4+;!$([N]~[!#6]);!$([N]*~[#7,#8,#15,#16])][C][CX3](=[OX1])[NX3;$([N][C][CX3](=[OX1])"
     "[NX3,OX2,OX1-])]",
     "[NX3,$([NX4+]);!$([N]~[!#6&!c]);!$([N]*~[#7,n,#8,o,#15,p,#16,s])][C][CX3](=[OX1])[NX3;$([N]"
     "[C][CX3](=[OX1])[NX3,OX2,$([OX1-])])]",
     kAliphaticNumber | kChargeInList},
    {"[#6][OX2][CX4;$(C[#6]),$([CH])]([OX2][#6])[OX2][#6]",
     "[#6,c][OX2][CX4;$(C[#6,c]),$([CH])]([OX2][#6,c])[OX2][#6,c]",
     kAliphaticNumber},
    {"[#7X2,#8X3,#16X2;$(*[#6,#14])][#6X3]([#7X2,#8X3,#16X2;$(*[#6,#14])])=[#6X3]",
     "[#7X2,nX2,#8X3,oX3,#16X2,sX2;$(*-,:[#6,c,#14])]-,:[#6X3,cX3](-,:"
     "[#7X2,nX2,#8X3,oX3,#16X2,sX2;$(*-,:[#6,c,#14])])=[#6X3,cX3]",
     kAliphaticNumber | kImplicitBond},
    {"[#6X3](=[OX1])[#6X3]=,:[#6X3][$([OX2H]),$([OX1-])]",
     "[#6X3,cX3](=[OX1])-,:[#6X3,cX3]=,:[#6X3,cX3]-,:[$([OHX2]),$([OX1-])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[#6X3](=[OX1])[#6X3]=,:[#6X3][#6;!$(C=[O,N,S])]",
     "[#6X3,cX3](=[OX1])-,:[#6X3,cX3]=,:[#6X3,cX3]-,:[#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[#6X3](=[OX1])[#6X3]=,:[#6X3][#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C="
     "[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[#6X3,cX3](=[OX1])-,:[#6X3,cX3]=,:[#6X3,cX3]-,:[#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C="
     "[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond},
    {"[#6;!$(C=[O,N,S])][#8X2][#6X3](=[OX1])[#8X2][#6;!$(C=[O,N,S])]",
     "[#6,c;!$(C=[O,N,S])]-,:[#8X2,oX2]-,:[#6X3,cX3](=[OX1])-,:[#8X2,oX2]-,:[#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[#6;!$(C=[O,N,S])][OX2;!R][CX3](=[OX1])[OX2][FX1,ClX1,BrX1,IX1]",
     "[#6,c;!$(C=[O,N,S])][OX2;!R][CX3](=[OX1])[OX2][FX1,ClX1,BrX1,IX1]",
     kAliphaticNumber | kRingPrimitive},
    {"[#6;!$(C=[O,N,S])][OX2;!R][CX3](=[OX1])[$([OX2H]),$([OX1-])]",
     "[#6,c;!$(C=[O,N,S])][OX2;!R][CX3](=[OX1])[$([OHX2]),$([OX1-])]",
     kAliphaticNumber | kRingPrimitive | kSuffixOrder},
    {"[#6;!$(C=[O,N,S])][#8X2][#6X3](=[SX1])[#8X2][#6;!$(C=[O,N,S])]",
     "[#6,c;!$(C=[O,N,S])]-,:[#8X2,oX2]-,:[#6X3,cX3](=[SX1])-,:[#8X2,oX2]-,:[#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[#6;!$(C=[O,N,S])][OX2;!R][CX3](=[SX1])[OX2][FX1,ClX1,BrX1,IX1]",
     "[#6,c;!$(C=[O,N,S])][OX2;!R][CX3](=[SX1])[OX2][FX1,ClX1,BrX1,IX1]",
     kAliphaticNumber | kRingPrimitive},
    {"[#6;!$(C=[O,N,S])][OX2;!R][CX3](=[SX1])[$([OX2H]),$([OX1-])]",
     "[#6,c;!$(C=[O,N,S])][OX2;!R][CX3](=[SX1])[$([OHX2]),$([OX1-])]",
     kAliphaticNumber | kRingPrimitive | kSuffixOrder},
    {"[#7X3;!$([#7][!#6])][#6X3](=[OX1])[#7X3;!$([#7][!#6])]",
     "[#7X3,nX3;!$([#7,n]-,:[!#6&!c])]-,:[#6X3,cX3](=[OX1])-,:[#7X3,nX3;!$([#7,n]-,:[!#6&!c])]",
     kAliphaticNumber | kImplicitBond},
    {"[#7X3;!$([#7][!#6])][#6X3](=[SX1])[#7X3;!$([#7][!#6])]",
     "[#7X3,nX3;!$([#7,n]-,:[!#6&!c])]-,:[#6X3,cX3](=[SX1])-,:[#7X3,nX3;!$([#7,n]-,:[!#6&!c])]",
     kAliphaticNumber | kImplicitBond},
    {"[#7X2;!$([#7][!#6])]=,:[#6X3]([#8X2&!$([#8][!#6]),OX1-])[#7X3;!$([#7][!#6])]",
     "[#7X2,nX2;!$([#7,n]-,:[!#6&!c])]=,:[#6X3,cX3](-,:[#8X2&!$([#8,o]-,:[!#6&!c]),oX2&!$("
     "[#8,o]-,:[!#6&!c]),$([OX1-])])-,:[#7X3,nX3;!$([#7,n]-,:[!#6&!c])]",
     kAliphaticNumber | kChargeInList | kImplicitBond},
    {"[#7X2;!$([#7][!#6])]=,:[#6X3]([#16X2&!$([#16][!#6]),SX1-])[#7X3;!$([#7][!#6])]",
     "[#7X2,nX2;!$([#7,n]-,:[!#6&!c])]=,:[#6X3,cX3](-,:[#16X2&!$([#16,s]-,:[!#6&!c]),sX2&!$("
     "[#16,s]-,:[!#6&!c]),$([SX1-])])-,:[#7X3,nX3;!$([#7,n]-,:[!#6&!c])]",
     kAliphaticNumber | kChargeInList | kImplicitBond},
    {"[#7X3][#7X3][#6X3]([#7X3;!$([#7][#7])])=[OX1]",
     "[#7X3,nX3]-,:[#7X3,nX3]-,:[#6X3,cX3](-,:[#7X3,nX3;!$([#7,n]-,:[#7,n])])=[OX1]",
     kAliphaticNumber | kImplicitBond},
    {"[#7X2](=[#6])[#7X3][#6X3]([#7X3;!$([#7][#7])])=[OX1]",
     "[#7X2,nX2](=[#6,c])-,:[#7X3,nX3]-,:[#6X3,cX3](-,:[#7X3,nX3;!$([#7,n]-,:[#7,n])])=[OX1]",
     kAliphaticNumber | kImplicitBond},
    {"[#7X3][#7X3][#6X3]([#7X3;!$([#7][#7])])=[SX1]",
     "[#7X3,nX3]-,:[#7X3,nX3]-,:[#6X3,cX3](-,:[#7X3,nX3;!$([#7,n]-,:[#7,n])])=[SX1]",
     kAliphaticNumber | kImplicitBond},
    {"[#7X2](=[#6])[#7X3][#6X3]([#7X3;!$([#7][#7])])=[SX1]",
     "[#7X2,nX2](=[#6,c])-,:[#7X3,nX3]-,:[#6X3,cX3](-,:[#7X3,nX3;!$([#7,n]-,:[#7,n])])=[SX1]",
     kAliphaticNumber | kImplicitBond},
    {"[c]=[NX2;$([H1]),$([H0][#6;!$([C]=[N,S,O])])]",
     "[c]=[NX2;$([H1]),$([H0]-,:[#6,c;!$([C]=[N,S,O])])]",
     kAliphaticNumber | kImplicitBond},
    {"[NX2](=[OX1])[O;$([X2]),$([X1-])]",
     "[NX2](=[OX1])[O;$([*X2]),$([*X1-])]",
     kOpeningX},
    {"[$([NX3](=[OX1])(=[OX1])[O;$([X2]),$([X1-])]),$([NX3+]([OX1-])(=[OX1])[O;$([X2]),$([X1-])])]",
     "[$([NX3](=[OX1])(=[OX1])[O;$([*X2]),$([*X1-])]),$([NX3+]([OX1-])(=[OX1])[O;$([*X2]),$("
     "[*X1-])])]",
     kOpeningX},
    {"[$([NX3](=O)=O),$([NX3+](=O)[O-])][!#8]",
     "[$([NX3](=O)=O),$([NX3+](=O)[O-])]-,:[!#8&!o]",
     kAliphaticNumber | kImplicitBond},
    {"[$([#6]=[NX2+]=[NX1-]),$([#6-]-[NX2+]#[NX1])]",
     "[$([#6,c]=[NX2+]=[NX1-]),$([#6-,c-]-[NX2+]#[NX1])]",
     kAliphaticNumber},
    {"[#7;!$(N*=O)][NX2]=[OX1]",
     "[#7,n;!$(N*=O)][NX2]=[OX1]",
     kAliphaticNumber},
    {"[$([#7+][OX1-]),$([#7v5]=[OX1]);!$([#7](~[O])~[O]);!$([#7]=[#7])]",
     "[$([#7+,n+][OX1-]),$([#7v5,n&v5]=[OX1]);!$([#7,n](~[O])~[O]);!$([#7,n]=[#7,n])]",
     kAliphaticNumber | kLowerSuffix},
    {"[NX3;$([H2]),$([H1][#6]),$([H0]([#6])[#6]);!$(NC=[O,N,S])][NX3;$([H2]),$([H1][#6]),$([H0]("
     "[#6])[#6]);!$(NC=[O,N,S])]",
     "[NX3;$([H2]),$([H1]-,:[#6,c]),$([H0](-,:[#6,c])-,:[#6,c]);!$(NC=[O,N,S])][NX3;$([H2]),$("
     "[H1]-,:[#6,c]),$([H0](-,:[#6,c])-,:[#6,c]);!$(NC=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[NX3;$([H2]),$([H1][#6]),$([H0]([#6])[#6]);!$(NC=[O,N,S])][NX2]=[#6]",
     "[NX3;$([H2]),$([H1]-,:[#6,c]),$([H0](-,:[#6,c])-,:[#6,c]);!$(NC=[O,N,S])][NX2]=[#6,c]",
     kAliphaticNumber | kImplicitBond},
    {"[NX3;$([H2]),$([H1][#6]),$([H0]([#6])[#6]);!$(NC=[O,N,S])][OX2;$([H1]),$(O[#6;!$(C="
     "[N,O,S])])]",
     "[NX3;$([H2]),$([H1]-,:[#6,c]),$([H0](-,:[#6,c])-,:[#6,c]);!$(NC=[O,N,S])][OX2;$([H1]),$(O"
     "[#6,c;!$(C=[N,O,S])])]",
     kAliphaticNumber | kImplicitBond},
    {"[$([SX4](=[OX1])(=[OX1])([#6])[#6]),$([SX4+2]([OX1-])([OX1-])([#6])[#6])]",
     "[$([SX4](=[OX1])(=[OX1])([#6,c])[#6,c]),$([SX4+2]([OX1-])([OX1-])([#6,c])[#6,c])]",
     kAliphaticNumber},
    {"[$([SX3](=[OX1])([#6])[#6]),$([SX3+]([OX1-])([#6])[#6])]",
     "[$([SX3](=[OX1])([#6,c])[#6,c]),$([SX3+]([OX1-])([#6,c])[#6,c])]",
     kAliphaticNumber},
    {"[S+;!$([S]~[!#6]);!$([S]*~[#7,#8,#15,#16])]",
     "[S+;!$([S]~[!#6&!c]);!$([S]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber},
    {"[SX4](=[OX1])(=[OX1])([$([OX2H]),$([OX1-])])[$([OX2H]),$([OX1-])]",
     "[SX4](=[OX1])(=[OX1])([$([OHX2]),$([OX1-])])[$([OHX2]),$([OX1-])]",
     kSuffixOrder},
    {"[SX4](=[OX1])(=[OX1])([$([OX2H]),$([OX1-])])[OX2][#6;!$(C=[O,N,S])]",
     "[SX4](=[OX1])(=[OX1])([$([OHX2]),$([OX1-])])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kSuffixOrder},
    {"[SX4](=[OX1])(=[OX1])([OX2][#6;!$(C=[O,N,S])])[OX2][#6;!$(C=[O,N,S])]",
     "[SX4](=[OX1])(=[OX1])([OX2][#6,c;!$(C=[O,N,S])])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber},
    {"[SX4](=[OX1])(=[OX1])([#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C=[O,N,S])])[#6;"
     "!$(C=[O,N,S])])])[$([OX2H]),$([OX1-])]",
     "[SX4](=[OX1])(=[OX1])([#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$("
     "C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])])[$([OHX2]),$([OX1-])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[SX4](=[OX1])(=[OX1])([#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C=[O,N,S])])[#6;"
     "!$(C=[O,N,S])])])[#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C=[O,N,S])])[#6;!$("
     "C=[O,N,S])])]",
     "[SX4](=[OX1])(=[OX1])([#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$("
     "C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])])[#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C=[O,N,S])]),$("
     "[#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond},
    {"[SX4](=[OX1])(=[OX1])([#7X3][#6;!$(C=[O,N,S])])[OX2][#6;!$(C=[O,N,S])]",
     "[SX4](=[OX1])(=[OX1])([#7X3,nX3]-,:[#6,c;!$(C=[O,N,S])])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[SX4;$([H1]),$([H0][#6])](=[OX1])(=[OX1])[$([OX2H]),$([OX1-])]",
     "[SX4;$([H1]),$([H0]-,:[#6,c])](=[OX1])(=[OX1])[$([OHX2]),$([OX1-])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[SX4;$([H1]),$([H0][#6])](=[OX1])(=[OX1])[#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;"
     "!$(C=[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[SX4;$([H1]),$([H0]-,:[#6,c])](=[OX1])(=[OX1])[#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C="
     "[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond},
    {"[SX4;$([H1]),$([H0][#6])](=[OX1])(=[OX1])[OX2][#6;!$(C=[O,N,S])]",
     "[SX4;$([H1]),$([H0]-,:[#6,c])](=[OX1])(=[OX1])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[SX4;$([H1]),$([H0][#6])](=[OX1])(=[OX1])[FX1,ClX1,BrX1,IX1]",
     "[SX4;$([H1]),$([H0]-,:[#6,c])](=[OX1])(=[OX1])[FX1,ClX1,BrX1,IX1]",
     kAliphaticNumber | kImplicitBond},
    {"[SX4;$([H1]),$([H0][#6])](=[!#6])(=[!#6])[!#6]",
     "[SX4;$([H1]),$([H0]-,:[#6,c])](=[!#6&!c])(=[!#6&!c])[!#6&!c]",
     kAliphaticNumber | kImplicitBond},
    {"[SX3;$([H1]),$([H0][#6])](=[OX1])[$([OX2H]),$([OX1-])]",
     "[SX3;$([H1]),$([H0]-,:[#6,c])](=[OX1])[$([OHX2]),$([OX1-])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[SX3;$([H1]),$([H0][#6])](=[OX1])[#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C="
     "[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[SX3;$([H1]),$([H0]-,:[#6,c])](=[OX1])[#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C=[O,N,S])]),$("
     "[#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond},
    {"[SX3;$([H1]),$([H0][#6])](=[OX1])[OX2][#6;!$(C=[O,N,S])]",
     "[SX3;$([H1]),$([H0]-,:[#6,c])](=[OX1])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[SX3;$([H1]),$([H0][#6])](=[OX1])[FX1,ClX1,BrX1,IX1]",
     "[SX3;$([H1]),$([H0]-,:[#6,c])](=[OX1])[FX1,ClX1,BrX1,IX1]",
     kAliphaticNumber | kImplicitBond},
    {"[SX3;$([H1]),$([H0][#6])](=[!#6])[!#6]",
     "[SX3;$([H1]),$([H0]-,:[#6,c])](=[!#6&!c])[!#6&!c]",
     kAliphaticNumber | kImplicitBond},
    {"[SX2;$([H1]),$([H0][#6])][$([OX2H]),$([OX1-])]",
     "[SX2;$([H1]),$([H0]-,:[#6,c])][$([OHX2]),$([OX1-])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[SX2;$([H1]),$([H0][#6])][#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C=[O,N,S])])"
     "[#6;!$(C=[O,N,S])])]",
     "[SX2;$([H1]),$([H0]-,:[#6,c])][#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C=[O,N,S])]),$([#7,n](-,:"
     "[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond},
    {"[SX2;$([H1]),$([H0][#6])][OX2][#6;!$(C=[O,N,S])]",
     "[SX2;$([H1]),$([H0]-,:[#6,c])][OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[SX2;$([H1]),$([H0][#6])][FX1,ClX1,BrX1,IX1]",
     "[SX2;$([H1]),$([H0]-,:[#6,c])][FX1,ClX1,BrX1,IX1]",
     kAliphaticNumber | kImplicitBond},
    {"[SX2;$([H1]),$([H0][#6])][!#6]",
     "[SX2;$([H1]),$([H0]-,:[#6,c])][!#6&!c]",
     kAliphaticNumber | kImplicitBond},
    {"[PX3;$([H3]),$([H2][#6]),$([H1]([#6])[#6]),$([H0]([#6])([#6])[#6])]",
     "[PX3;$([H3]),$([H2]-,:[#6,c]),$([H1](-,:[#6,c])-,:[#6,c]),$([H0](-,:[#6,c])(-,:[#6,c])-,:"
     "[#6,c])]",
     kAliphaticNumber | kImplicitBond},
    {"[PX4;$([H3]=[OX1]),$([H2](=[OX1])[#6]),$([H1](=[OX1])([#6])[#6]),$([H0](=[OX1])([#6])([#6])"
     "[#6])]",
     "[PX4;$([H3]=[OX1]),$([H2](=[OX1])-,:[#6,c]),$([H1](=[OX1])(-,:[#6,c])-,:[#6,c]),$([H0](="
     "[OX1])(-,:[#6,c])(-,:[#6,c])-,:[#6,c])]",
     kAliphaticNumber | kImplicitBond},
    {"[P+;!$([P]~[!#6]);!$([P]*~[#7,#8,#15,#16])]",
     "[P+;!$([P]~[!#6&!c]);!$([P]*~[#7,n,#8,o,#15,p,#16,s])]",
     kAliphaticNumber},
    {"[PX4;$([H3]=[CX3]),$([H2](=[CX3])[#6]),$([H1](=[CX3])([#6])[#6]),$([H0](=[CX3])([#6])([#6])"
     "[#6])]",
     "[PX4;$([H3]=[CX3]),$([H2](=[CX3])-,:[#6,c]),$([H1](=[CX3])(-,:[#6,c])-,:[#6,c]),$([H0](="
     "[CX3])(-,:[#6,c])(-,:[#6,c])-,:[#6,c])]",
     kAliphaticNumber | kImplicitBond},
    {"[PX4;$([H1]),$([H0][#6])](=[OX1])([$([OX2H]),$([OX1-])])[$([OX2H]),$([OX1-])]",
     "[PX4;$([H1]),$([H0]-,:[#6,c])](=[OX1])([$([OHX2]),$([OX1-])])[$([OHX2]),$([OX1-])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX4;$([H1]),$([H0][#6])](=[OX1])([$([OX2H]),$([OX1-])])[OX2][#6;!$(C=[O,N,S])]",
     "[PX4;$([H1]),$([H0]-,:[#6,c])](=[OX1])([$([OHX2]),$([OX1-])])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX4;$([H1]),$([H0][#6])](=[OX1])([OX2][#6;!$(C=[O,N,S])])[OX2][#6;!$(C=[O,N,S])]",
     "[PX4;$([H1]),$([H0]-,:[#6,c])](=[OX1])([OX2][#6,c;!$(C=[O,N,S])])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[PX4;$([H1]),$([H0][#6])](=[OX1])([$([OX2H]),$([OX1-])])[#7X3;$([H2]),$([H1][#6;!$(C="
     "[O,N,S])]),$([#7]([#6;!$(C=[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[PX4;$([H1]),$([H0]-,:[#6,c])](=[OX1])([$([OHX2]),$([OX1-])])[#7X3,nX3;$([H2]),$([H1]-,:"
     "[#6,c;!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX4;$([H1]),$([H0][#6])](=[OX1])([#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C="
     "[O,N,S])])[#6;!$(C=[O,N,S])])])[#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C="
     "[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[PX4;$([H1]),$([H0]-,:[#6,c])](=[OX1])([#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C=[O,N,S])]),$("
     "[#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])])[#7X3,nX3;$([H2]),$([H1]-,:[#6,c;"
     "!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond},
    {"[PX4;$([H1]),$([H0][#6])](=[OX1])([OX2][#6;!$(C=[O,N,S])])[#7X3;$([H2]),$([H1][#6;!$(C="
     "[O,N,S])]),$([#7]([#6;!$(C=[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[PX4;$([H1]),$([H0]-,:[#6,c])](=[OX1])([OX2][#6,c;!$(C=[O,N,S])])[#7X3,nX3;$([H2]),$("
     "[H1]-,:[#6,c;!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond},
    {"[PX4;$([H1]),$([H0][#6])](=[!#6])([!#6])[!#6]",
     "[PX4;$([H1]),$([H0]-,:[#6,c])](=[!#6&!c])([!#6&!c])[!#6&!c]",
     kAliphaticNumber | kImplicitBond},
    {"[PX4D4](=[OX1])([$([OX2H]),$([OX1-])])([$([OX2H]),$([OX1-])])[$([OX2H]),$([OX1-])]",
     "[PD4X4](=[OX1])([$([OHX2]),$([OX1-])])([$([OHX2]),$([OX1-])])[$([OHX2]),$([OX1-])]",
     kSuffixOrder},
    {"[PX4D4](=[OX1])([$([OX2H]),$([OX1-])])([$([OX2H]),$([OX1-])])[OX2][#6;!$(C=[O,N,S])]",
     "[PD4X4](=[OX1])([$([OHX2]),$([OX1-])])([$([OHX2]),$([OX1-])])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kSuffixOrder},
    {"[PX4D4](=[OX1])([$([OX2H]),$([OX1-])])([OX2][#6;!$(C=[O,N,S])])[OX2][#6;!$(C=[O,N,S])]",
     "[PD4X4](=[OX1])([$([OHX2]),$([OX1-])])([OX2][#6,c;!$(C=[O,N,S])])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kSuffixOrder},
    {"[PX4D4](=[OX1])([OX2][#6;!$(C=[O,N,S])])([OX2][#6;!$(C=[O,N,S])])[OX2][#6;!$(C=[O,N,S])]",
     "[PD4X4](=[OX1])([OX2][#6,c;!$(C=[O,N,S])])([OX2][#6,c;!$(C=[O,N,S])])[OX2][#6,c;!$(C="
     "[O,N,S])]",
     kAliphaticNumber | kSuffixOrder},
    {"[PX4D4](=[OX1])([$([OX2H]),$([OX1-])])([$([OX2H]),$([OX1-])])[#7X3;$([H2]),$([H1][#6;!$(C="
     "[O,N,S])]),$([#7]([#6;!$(C=[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[PD4X4](=[OX1])([$([OHX2]),$([OX1-])])([$([OHX2]),$([OX1-])])[#7X3,nX3;$([H2]),$([H1]-,:"
     "[#6,c;!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX4D4](=[OX1])([$([OX2H]),$([OX1-])])([#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;"
     "!$(C=[O,N,S])])[#6;!$(C=[O,N,S])])])[#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$("
     "C=[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[PD4X4](=[OX1])([$([OHX2]),$([OX1-])])([#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C=[O,N,S])]),$("
     "[#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])])[#7X3,nX3;$([H2]),$([H1]-,:[#6,c;"
     "!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX4D4](=[OX1])([#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C=[O,N,S])])[#6;!$(C="
     "[O,N,S])])])([#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C=[O,N,S])])[#6;!$(C="
     "[O,N,S])])])[#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C=[O,N,S])])[#6;!$(C="
     "[O,N,S])])]",
     "[PD4X4](=[OX1])([#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$(C="
     "[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])])([#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C=[O,N,S])]),$("
     "[#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])])[#7X3,nX3;$([H2]),$([H1]-,:[#6,c;"
     "!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX4D4](=[OX1])([$([OX2H]),$([OX1-])])([OX2][#6;!$(C=[O,N,S])])[#7X3;$([H2]),$([H1][#6;!$("
     "C=[O,N,S])]),$([#7]([#6;!$(C=[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[PD4X4](=[OX1])([$([OHX2]),$([OX1-])])([OX2][#6,c;!$(C=[O,N,S])])[#7X3,nX3;$([H2]),$("
     "[H1]-,:[#6,c;!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX4D4](=[OX1])([OX2][#6;!$(C=[O,N,S])])([OX2][#6;!$(C=[O,N,S])])[#7X3;$([H2]),$([H1][#6;!$("
     "C=[O,N,S])]),$([#7]([#6;!$(C=[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[PD4X4](=[OX1])([OX2][#6,c;!$(C=[O,N,S])])([OX2][#6,c;!$(C=[O,N,S])])[#7X3,nX3;$([H2]),$("
     "[H1]-,:[#6,c;!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX4D4](=[OX1])([OX2][#6;!$(C=[O,N,S])])([#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;"
     "!$(C=[O,N,S])])[#6;!$(C=[O,N,S])])])[#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$("
     "C=[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[PD4X4](=[OX1])([OX2][#6,c;!$(C=[O,N,S])])([#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C="
     "[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])])[#7X3,nX3;$([H2]),$("
     "[H1]-,:[#6,c;!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX4;$([H2]),$([H1][#6]),$([H0]([#6])[#6])](=[OX1])[$([OX2H]),$([OX1-])]",
     "[PX4;$([H2]),$([H1]-,:[#6,c]),$([H0](-,:[#6,c])-,:[#6,c])](=[OX1])[$([OHX2]),$([OX1-])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX4;$([H2]),$([H1][#6]),$([H0]([#6])[#6])](=[OX1])[OX2][#6;!$(C=[O,N,S])]",
     "[PX4;$([H2]),$([H1]-,:[#6,c]),$([H0](-,:[#6,c])-,:[#6,c])](=[OX1])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[PX4;$([H2]),$([H1][#6]),$([H0]([#6])[#6])](=[OX1])[#7X3;$([H2]),$([H1][#6;!$(C="
     "[O,N,S])]),$([#7]([#6;!$(C=[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[PX4;$([H2]),$([H1]-,:[#6,c]),$([H0](-,:[#6,c])-,:[#6,c])](=[OX1])[#7X3,nX3;$([H2]),$("
     "[H1]-,:[#6,c;!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond},
    {"[PX4;$([H2]),$([H1][#6]),$([H0]([#6])[#6])](=[!#6])[!#6]",
     "[PX4;$([H2]),$([H1]-,:[#6,c]),$([H0](-,:[#6,c])-,:[#6,c])](=[!#6&!c])[!#6&!c]",
     kAliphaticNumber | kImplicitBond},
    {"[PX3;$([H1]),$([H0][#6])]([$([OX2H]),$([OX1-])])[$([OX2H]),$([OX1-])]",
     "[PX3;$([H1]),$([H0]-,:[#6,c])]([$([OHX2]),$([OX1-])])[$([OHX2]),$([OX1-])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX3;$([H1]),$([H0][#6])]([$([OX2H]),$([OX1-])])[OX2][#6;!$(C=[O,N,S])]",
     "[PX3;$([H1]),$([H0]-,:[#6,c])]([$([OHX2]),$([OX1-])])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX3;$([H1]),$([H0][#6])]([OX2][#6;!$(C=[O,N,S])])[OX2][#6;!$(C=[O,N,S])]",
     "[PX3;$([H1]),$([H0]-,:[#6,c])]([OX2][#6,c;!$(C=[O,N,S])])[OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[PX3;$([H1]),$([H0][#6])]([$([OX2H]),$([OX1-])])[#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$("
     "[#7]([#6;!$(C=[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[PX3;$([H1]),$([H0]-,:[#6,c])]([$([OHX2]),$([OX1-])])[#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C="
     "[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX3;$([H1]),$([H0][#6])]([#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C="
     "[O,N,S])])[#6;!$(C=[O,N,S])])])[#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]([#6;!$(C="
     "[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[PX3;$([H1]),$([H0]-,:[#6,c])]([#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C=[O,N,S])]),$([#7,n]("
     "-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])])[#7X3,nX3;$([H2]),$([H1]-,:[#6,c;!$(C="
     "[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond},
    {"[PX3;$([H1]),$([H0][#6])]([OX2][#6;!$(C=[O,N,S])])[#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$("
     "[#7]([#6;!$(C=[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[PX3;$([H1]),$([H0]-,:[#6,c])]([OX2][#6,c;!$(C=[O,N,S])])[#7X3,nX3;$([H2]),$([H1]-,:[#6,c;"
     "!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond},
    {"[PX3;$([D2]),$([D3][#6])]([!#6])[!#6]",
     "[PX3;$([D2]),$([D3]-,:[#6,c])]([!#6&!c])[!#6&!c]",
     kAliphaticNumber | kImplicitBond},
    {"[PX3;$([H2]),$([H1][#6]),$([H0]([#6])[#6])][$([OX2H]),$([OX1-])]",
     "[PX3;$([H2]),$([H1]-,:[#6,c]),$([H0](-,:[#6,c])-,:[#6,c])][$([OHX2]),$([OX1-])]",
     kAliphaticNumber | kImplicitBond | kSuffixOrder},
    {"[PX3;$([H2]),$([H1][#6]),$([H0]([#6])[#6])][OX2][#6;!$(C=[O,N,S])]",
     "[PX3;$([H2]),$([H1]-,:[#6,c]),$([H0](-,:[#6,c])-,:[#6,c])][OX2][#6,c;!$(C=[O,N,S])]",
     kAliphaticNumber | kImplicitBond},
    {"[PX3;$([H2]),$([H1][#6]),$([H0]([#6])[#6])][#7X3;$([H2]),$([H1][#6;!$(C=[O,N,S])]),$([#7]("
     "[#6;!$(C=[O,N,S])])[#6;!$(C=[O,N,S])])]",
     "[PX3;$([H2]),$([H1]-,:[#6,c]),$([H0](-,:[#6,c])-,:[#6,c])][#7X3,nX3;$([H2]),$([H1]-,:[#6,c;"
     "!$(C=[O,N,S])]),$([#7,n](-,:[#6,c;!$(C=[O,N,S])])-,:[#6,c;!$(C=[O,N,S])])]",
     kAliphaticNumber | kImplicitBond},
    {"[PX3;$([H2]),$([H1][#6]),$([H0]([#6])[#6])][!#6]",
     "[PX3;$([H2]),$([H1]-,:[#6,c]),$([H0](-,:[#6,c])-,:[#6,c])][!#6&!c]",
     kAliphaticNumber | kImplicitBond},
    {"[SiX4;$([H1]([#6])([#6])[#6]),$([H2]([#6])[#6]),$([H3][#6]),$([H4])]",
     "[SiX4;$([H1](-,:[#6,c])(-,:[#6,c])-,:[#6,c]),$([H2](-,:[#6,c])-,:[#6,c]),$([H3]-,:[#6,c]),$("
     "[H4])]",
     kAliphaticNumber | kImplicitBond},
    {"[D4R;$(*(@*)(@*)(@*)@*)]",
     "[*D4&R;$(*(@~*)(@~*)(@~*)@~*)]",
     kOpeningR | kRingBond | kRingPrimitive},
    {"[R;$(*(@*)(@*)@*);!$([R2;$(*(@*)(@*)(@*)@*)])]@[R;$(*(@*)(@*)@*);!$([R2;$(*(@*)(@*)("
     "@*)@*)])]",
     "[*&R;$(*(@~*)(@~*)@~*);!$([*&R2;$(*(@~*)(@~*)(@~*)@~*)])]@~[*&R;$(*(@~*)(@~*)@~*);!$([*&R2;"
     "$(*(@~*)(@~*)(@~*)@~*)])]",
     kOpeningR | kRingBond | kRingPrimitive},
    {"[R;$(*(@*)(@*)@*);!$([D4R;$(*(@*)(@*)(@*)@*)]);!$([R;$(*(@*)(@*)@*);!$([R2;$(*(@*)(@*)("
     "@*)@*)])]@[R;$(*(@*)(@*)@*);!$([R2;$(*(@*)(@*)(@*)@*)])])]",
     "[*&R;$(*(@~*)(@~*)@~*);!$([*D4&R;$(*(@~*)(@~*)(@~*)@~*)]);!$([*&R;$(*(@~*)(@~*)@~*);!$("
     "[*&R2;$(*(@~*)(@~*)(@~*)@~*)])]@~[*&R;$(*(@~*)(@~*)@~*);!$([*&R2;$(*(@~*)(@~*)(@~*)@~*)])])]",
     kOpeningR | kRingBond | kRingPrimitive},
    {"[OX2;$([r5]1@C@C@C(O)@C1),$([r6]1@C@C@C(O)@C(O)@C1)]",
     "[OX2;$([*&r5]1@~C@~C@~C(O)@~C1),$([*&r6]1@~C@~C@~C(O)@~C(O)@~C1)]",
     kLowerSuffix | kOpeningR | kRingBond},
    {"[OX2;$([r5]1@C(!@[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@C@C@C1),$([r6]1@C(!@"
     "[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@C@C@C@C1)]",
     "[OX2;$([*&r5]1@~C(!@~[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@~C@~C@~C1),$([*&r6]1@~C(!@~"
     "[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@~C@~C@~C@~C1)]",
     kLowerSuffix | kOpeningR | kRingBond},
    {"[OX2;$([r5]1@C(!@[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@C@C(O)@C1),$([r6]1@C(!@"
     "[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@C@C(O)@C(O)@C1)]",
     "[OX2;$([*&r5]1@~C(!@~[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@~C@~C(O)@~C1),$([*&r6]1@~C(!@~"
     "[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@~C@~C(O)@~C(O)@~C1)]",
     kLowerSuffix | kOpeningR | kRingBond},
    {"[OX2;$([r5]1@C(!@[OX2H1])@C@C@C1),$([r6]1@C(!@[OX2H1])@C@C@C@C1)]",
     "[OX2;$([*&r5]1@~C(!@~[OH1X2])@~C@~C@~C1),$([*&r6]1@~C(!@~[OH1X2])@~C@~C@~C@~C1)]",
     kLowerSuffix | kOpeningR | kRingBond | kSuffixOrder},
    {"[OX2;$([r5]1@[C@@](!@[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@C@C@C1),$([r6]1@[C@@](!@"
     "[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@C@C@C@C1)]",
     "[OX2;$([*&r5]1@~[C@@](!@~[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@~C@~C@~C1),$([*&r6]1@~[C@@](!@~"
     "[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@~C@~C@~C@~C1)]",
     kLowerSuffix | kOpeningR | kRingBond},
    {"[OX2;$([r5]1@[C@](!@[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@C@C@C1),$([r6]1@[C@](!@"
     "[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@C@C@C@C1)]",
     "[OX2;$([*&r5]1@~[C@](!@~[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@~C@~C@~C1),$([*&r6]1@~[C@](!@~"
     "[OX2,NX3,SX2,FX1,ClX1,BrX1,IX1])@~C@~C@~C@~C1)]",
     kLowerSuffix | kOpeningR | kRingBond},
    {"[$(*=O),$([#16,#14,#5]),$([#7]([#6]=[OX1]))][#8X2][$(*=O),$([#16,#14,#5]),$([#7]([#6]="
     "[OX1]))]",
     "[$(*=O),$([#16,s,#14,#5]),$([#7,n](-,:[#6,c]=[OX1]))]-,:[#8X2,oX2]-,:[$(*=O),$("
     "[#16,s,#14,#5]),$([#7,n](-,:[#6,c]=[OX1]))]",
     kAliphaticNumber | kImplicitBond},
    {"[F,Cl,Br,I;!$([X1]);!$([X0-])]",
     "[F,Cl,Br,I;!$([*X1]);!$([*X0-])]",
     kOpeningX},
    {"[$([#7X2,OX1,SX1]=*[!H0;!$([a;!n])]),$([#7X3,OX2,SX2;!H0]*=*),$([#7X3,OX2,SX2;!H0]*:n)]",
     "[$([#7X2,nX2,OX1,SX1]=*-,:[!H0;!$([a;!n])]),$([#7X3,nX3,OX2,SX2;!H0]-,:*=*),$("
     "[#7X3,nX3,OX2,SX2;!H0]-,:*:n)]",
     kAliphaticNumber | kHydrogensInList | kImplicitBond},
    {"[$([#7X2,OX1,SX1]=,:**=,:*[!H0;!$([a;!n])]),$([#7X3,OX2,SX2;!H0]*=**=*),$([#7X3,OX2,SX2;"
     "!H0]*=,:**:n)]",
     "[$([#7X2,nX2,OX1,SX1]=,:**=,:*-,:[!H0;!$([a;!n])]),$([#7X3,nX3,OX2,SX2;!H0]-,:*=**=*),$("
     "[#7X3,nX3,OX2,SX2;!H0]-,:*=,:**:n)]",
     kAliphaticNumber | kHydrogensInList | kImplicitBond},
    {"[$([CX4;!$([H0]);!$(C[!#6;!$([P,S]=O);!$(N(~O)~O)])][$([CX3]=[O,N,S]),$(C#[N]),$([S,P]="
     "[OX1]),$([NX3]=O),$([NX3+](=O)[O-]);!$(*[S,O,N;H1,H2]);!$([*+0][S,O;X1-])]),$([CX4;!$("
     "[H0])]1[CX3]=[CX3][CX3]=[CX3]1)]",
     "[$([CX4;!$([H0]);!$(C[!#6&!c;!$([P,S]=O);!$(N(~O)~O)])][$([CX3]=[O,N,S]),$(C#[N]),$([S,P]="
     "[OX1]),$([NX3]=O),$([NX3+](=O)[O-]);!$(*[S,O,N;H1,H2]);!$([*+0][S,O;$([*X1-])])]),$([CX4;!$("
     "[H0])]1[CX3]=[CX3][CX3]=[CX3]1)]",
     kAliphaticNumber | kChargeInList | kHydrogensInList},
    {"[CX4;!$([H0]);!$(C[!#6;!$([P,S]=O);!$(N(~O)~O)])]([$([CX3]=[O,N,S]),$(C#[N]),$([S,P]="
     "[OX1]),$([NX3]=O),$([NX3+](=O)[O-]);!$(*[S,O,N;H1,H2]);!$([*+0][S,O;X1-])])[$([CX3]="
     "[O,N,S]),$(C#[N]),$([S,P]=[OX1]),$([NX3]=O),$([NX3+](=O)[O-]);!$(*[S,O,N;H1,H2]);!$([*+0]"
     "[S,O;X1-])]",
     "[CX4;!$([H0]);!$(C[!#6&!c;!$([P,S]=O);!$(N(~O)~O)])]([$([CX3]=[O,N,S]),$(C#[N]),$([S,P]="
     "[OX1]),$([NX3]=O),$([NX3+](=O)[O-]);!$(*[S,O,N;H1,H2]);!$([*+0][S,O;$([*X1-])])])[$([CX3]="
     "[O,N,S]),$(C#[N]),$([S,P]=[OX1]),$([NX3]=O),$([NX3+](=O)[O-]);!$(*[S,O,N;H1,H2]);!$([*+0]"
     "[S,O;$([*X1-])])]",
     kAliphaticNumber | kChargeInList | kHydrogensInList},
    {"[$([*@](~*)(~*)(*)*),$([*@H](*)(*)*),$([*@](~*)(*)*),$([*@H](~*)~*)]",
     "[$([*@](~*)(~*)(-,:*)-,:*),$([*;H1](-,:*)(-,:*)-,:*),$([*@](~*)(-,:*)-,:*),$([*;H1](~*)~*)]",
     kImplicitBond | kChiralHydrogen},
};

// Molecules where this system's answer differs on purpose: the pattern as
// the file writes it, the molecule and the reason.
struct Difference {
  // Holds the pattern as the file writes it even when the rewritten table has another form for it,
  // because the lookup is made with the original text. The first entry of the list is such a case:
  // it also has a row in the rewritten table.
  const char* pattern;
  // Compared as plain text with the molecule the script prints. Another valid SMILES of the same
  // molecule would not be recognised, and the disagreement would then be reported as a failure.
  const char* smiles;
  const char* reason;
};
// Shared by the entries of the list below, which all concern this one ligand. The lower-case atoms
// in "c3c(=O)cc(-c4ccccc4Cl)oc23" write the pyranone ring as aromatic in the text itself, and this
// model decides otherwise after reading it. The text has to stay exactly as the script prints it.
const char* const kChromone = "C[NH+]1CCC(c2c(O)cc(O)c3c(=O)cc(-c4ccccc4Cl)oc23)C(O)C1";
// The listed patterns ask for atoms such as "[CX3]=[CX3]" or "[OX2]", whose upper-case symbols
// stand for aliphatic atoms. A ring that one side calls aromatic and the other does not can
// therefore satisfy them on one side alone.
const char* const kChromoneReason =
    "the peer calls the chromone's pyranone ring aromatic; this model's aromaticity does not, so "
    "its C=C and ring oxygen are aliphatic";
// An entry excuses one pattern in one molecule, so the same pattern is still compared in all the
// other ligands. The list can't grow stale unnoticed: the test ends by requiring that each entry
// was met as a real disagreement during the run.
const Difference known[] = {
    {"[OX2]([#6;!$(C=[N,O,S])])[CX3;$([H0][#6]),$([H1])]=[CX3]", kChromone, kChromoneReason},
    {"[$([#7X2,OX1,SX1]=*[!H0;!$([a;!n])]),$([#7X3,OX2,SX2;!H0]*=*),$([#7X3,OX2,SX2;!H0]*:n)]",
     kChromone, kChromoneReason},
    {"[CX3]=[CX3][$([CX3]=[O,N,S]),$(C#[N]),$([S,P]=[OX1]),$([NX3]=O),$([NX3+](=O)[O-])]",
     kChromone, kChromoneReason},
};

// Looks up a disagreement by pattern and molecule together; both have to agree. The caller asks
// only after the two answers have differed, so a hit means that the difference is expected. The
// returned pointer leads into the static list, which lets the caller use its address as the
// identity of the entry.
const Difference* knownDifference(const std::string& pattern, const std::string& smiles) {
  // The loop variable has to be a reference: the address of a copy would be invalid after the
  // return and would not equal the addresses the final check takes from the same list. The
  // comparisons below go by content, since one side of each is a std::string.
  for (const Difference& d : known)
    if (pattern == d.pattern && smiles == d.smiles) return &d;
  // No entry fits, so the caller goes on to its ordinary comparison and the disagreement fails the
  // test.
  return nullptr;
}

// Whether a "$(" opens inside another.
bool nests(const std::string& pattern) {
  // Plain branches such as "C(O)" and sub-queries such as "$(CO)" close with the same character,
  // so each opening is remembered with its kind. Without that, the ")" of a branch inside a
  // sub-query would be taken for the end of the sub-query.
  std::vector<bool> open;  // per open parenthesis: a sub-query
  // The number of sub-queries open at the current position, which equals the number of true
  // entries in the vector. Because the function returns at the first nested one, the count does
  // not go above 1.
  int inside = 0;
  // In "$(C([OX2])O)" the openings push true and then false; the first ")" removes the false and
  // leaves the count at 1, the second removes the true and brings it to 0, and the answer is
  // false. In "$(C[#6;!$(C=O)])" the second "$(" is met while the count is 1, and the answer is
  // true.
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Square brackets need no handling of their own, because a sub-query inside an atom bracket is
    // still marked by its "$(".
    if (pattern[i] == '(') {
      // The test for i > 0 comes first so that a pattern starting with "(" doesn't look at a
      // character before the string. A negated "!$(" counts as well, since the character directly
      // before the parenthesis is still "$".
      bool sub = i > 0 && pattern[i - 1] == '$';
      // Tested before the new parenthesis is recorded, so that the count speaks only of the
      // sub-queries around it. Done afterwards, a single "$(" would already count as lying inside
      // itself.
      if (sub && inside > 0) return true;
      // Branches are recorded too, not just sub-queries, so that each ")" finds the entry of its
      // own "(" at the end of the vector.
      open.push_back(sub);
      inside += sub ? 1 : 0;
    } else if (pattern[i] == ')' && !open.empty()) {
      // Read before the entry is removed, as the kind of the closing parenthesis is known only
      // from its opening one. A ")" without an open partner doesn't reach this point, because the
      // condition above asks for a non-empty vector.
      inside -= open.back() ? 1 : 0;
      open.pop_back();
    }
  }
  // Sub-queries that follow one another, as in "[$(CO),$(CN)]", end here: the first is closed and
  // the count is back at 0 before the second opens.
  return false;
}

// The peer's answers: the patterns and, per molecule, one character per
// pattern ("1" found, "0" not, "-" rejected), or "none".
struct PeerAnswers {
  // Kept in the order in which the script prints them, because position j here is also column j of
  // each molecule's answers. Removing or sorting entries would pair the patterns with the wrong
  // columns, which is why the test skips unwanted ones in its loop and leaves this vector whole.
  std::vector<std::string> patterns;
  // The first text is the molecule as the script prints it and serves both for parsing and for
  // finding known differences. The second is normally one character per entry of patterns; "none"
  // stands in for the whole row and has to be recognised before a single column is read.
  std::vector<std::pair<std::string, std::string>> molecules;  // SMILES, bits
};

// Runs the comparison script once for all molecules and patterns and sorts its output by line
// prefix. Nothing is compared here; the function leaves it to the caller to check that the answers
// are complete, so a run that printed nothing comes back as an empty result.
PeerAnswers peerAnswers(const std::string& home) {
  PeerAnswers answers;
  // The script is found relative to this source file, so the test needs no setting for the source
  // directory. From "/src/tests/chem/smiles/x.cpp" everything before "tests/chem/" is kept, which
  // gives "/src/tools/chem/peer_matches.py". The test and the script therefore have to keep their
  // places relative to each other, and the path the build puts into __FILE__ has to contain
  // "tests/chem/".
  std::string here = __FILE__;
  std::string script = here.substr(0, here.rfind("tests/chem/")) + "tools/chem/peer_matches.py";
  // Collects the error text of the command apart from its output, so that a complaint from Python
  // can't be mistaken for an answer line and can be shown in the failure message.
  std::string errors;
  // The script is started through the system's own interpreter, the one whose presence the test
  // has checked, and not through whichever python3 the search path offers. The single quotes keep
  // each path one argument, which holds as long as no path contains a single quote itself.
  std::string peer = testshell::runIn(home,
                                      "/usr/bin/python3 '" + script + "' --peer=rdkit '" +
                                          kLigands + "' 1 '" + kPatterns + "'",
                                      &errors);
  // Any error output counts as a failure, even if answers were printed as well. The check has to
  // be an EXPECT: the fatal ASSERT macros of GoogleTest return without a value and can't be used
  // in a function that returns one. Reading goes on, and the caller's fatal check of the molecule
  // count stops a run that brought nothing.
  EXPECT_EQ("", errors) << "install python3-rdkit";
  std::istringstream lines(peer);
  std::string line;
  // The lines are told apart by their first two characters alone, so pattern and molecule lines
  // could come in any mixture as long as each kind keeps its own order. Lines with another
  // beginning are passed over.
  while (std::getline(lines, line)) {
    // Searching backwards from position 0 can succeed only at position 0, so this is a test for
    // the prefix. The two characters "P" and tab are cut off and the rest of the line is kept
    // unchanged, since it has to equal the keys of the rewritten table.
    if (line.rfind("P\t", 0) == 0) answers.patterns.push_back(line.substr(2));
    if (line.rfind("M\t", 0) == 0) {
      // The search starts at 2 to pass over the tab that belongs to the prefix. In a line of "M",
      // tab, "CCO", tab, "0110" the prefix fills positions 0 and 1 and the second tab is at 5.
      size_t tab = line.find('\t', 2);
      // With that tab at 5, the molecule is the 5 - 2 = 3 characters from position 2, "CCO", and
      // the answers are everything from position 6, "0110". Taking the rest of the line keeps the
      // answers whole however many patterns there are.
      answers.molecules.push_back({line.substr(2, tab - 2), line.substr(tab + 1)});
    }
  }
  // Patterns and molecules are returned as read, including patterns without a sub-query. The
  // caller needs those as well, to keep the column numbers right.
  return answers;
}

// Nothing is added to the shell fixture; deriving from it gives the test the home directory in
// which the script is run, and a test suite name of its own.
class NestedSmarts : public testshell::ShellTest {};

// The test works in three stages: it fetches the peer's answers, compares each recursive pattern
// with them in each molecule, and then checks its own tables against what it saw. The last stage
// depends on the second having gone through all patterns, so failures within the loops are
// recorded without ending the test.
TEST_F(NestedSmarts, PresenceAgreesWithThePeer) {
  // The three requirements are fatal and come before the script is started, so a missing package
  // is named directly and does not show up as a confusing script error or a wrong count.
  ASSERT_EQ(0, access(kPatterns, R_OK)) << kPatterns << " is missing: install libopenbabel7";
  ASSERT_EQ(0, access(kLigands, R_OK)) << kLigands << " is missing: install rdkit-data";
  ASSERT_EQ(0, access("/usr/bin/python3", X_OK)) << "python3 is missing: install python3";
  // One run of the script serves the whole test; from here on its answers are looked up by
  // molecule i and pattern j.
  PeerAnswers peer = peerAnswers(home);
  // Fatal, because a script that failed or stopped early would otherwise leave little or nothing
  // to compare. The number is that of the ligands in the file, so it has to change together with
  // the ligand set.
  ASSERT_EQ(47u, peer.molecules.size());
  // Maps the file's text of a pattern to its row. The rows are not copied: the pointers lead into
  // the static table, which outlives the test.
  std::map<std::string, const Rewritten*> table;
  // The reference matters, as the address of a loop copy would be invalid by the time the row is
  // read. If two rows had the same original, the later one would replace the earlier here, and the
  // check at the end would not notice, because it goes by the text of the original.
  for (const Rewritten& r : rewritten) table[r.original] = &r;
  // Records which rows of the rewritten table were met among the script's patterns. A row left out
  // of this set at the end points to a mistyped original or to a pattern that has gone from the
  // file.
  std::set<std::string> used;
  // Records which known differences really occurred, by the address of the entry in the static
  // list. It is a set because what counts is whether an entry was met at all.
  std::set<const Difference*> differing;
  // Three totals that show the comparison had substance: patterns with a sub-query, those with one
  // sub-query inside another, and pairs of pattern and molecule in which this matcher found
  // something.
  int recursive = 0, nesting = 0, found = 0;
  // The molecules are parsed once, ahead of the patterns, and reused for each of them. Position i
  // here has to stay the position of the same molecule in peer.molecules.
  std::vector<Chemical> targets;
  for (const auto& m : peer.molecules) {
    // The result is stored even if the text could not be read. Leaving a null entry out would
    // shift the later molecules against their answers.
    targets.push_back(Chemical(KivString(m.first.c_str()), nullptr));
    // Not fatal: the unreadable molecule is reported once here, and the comparison loop then
    // passes over it without dereferencing it.
    EXPECT_FALSE(targets.back().isNull()) << m.first;
  }
  // The index is needed and not just the pattern, because j selects the column in each molecule's
  // answers.
  for (size_t j = 0; j < peer.patterns.size(); ++j) {
    // The file's own text stays at hand beside the rewritten one: it is the key for both tables,
    // while the other is what gets parsed.
    const std::string& original = peer.patterns[j];
    // Patterns without a sub-query are outside this test. Skipping them here leaves j counting
    // over all patterns, so the columns still fit.
    if (original.find("$(") == std::string::npos) continue;
    ++recursive;
    // Judged on the original, so the figure describes the pattern file and does not move when a
    // rewrite adds a sub-query, as "$([OX1-])" does for a charge in a list.
    nesting += nests(original) ? 1 : 0;
    // A pattern without a row in the table is given to the parser exactly as the file writes it,
    // which makes the table a complete list of the recursive patterns that are changed for this
    // dialect.
    std::string text = original;
    auto r = table.find(original);
    if (r != table.end()) {
      // From here on the rewritten text is both what is parsed and what the failure messages show;
      // the peer's answer still belongs to the original.
      text = r->second->ours;
      // Noted before the query is parsed, so a rewrite that doesn't read is reported as exactly
      // that and not also as missing from the file.
      used.insert(original);
    }
    // A fresh text for each pattern, so that a message can't be left over from the one before.
    KivString error;
    // Read by the same constructor as the molecules, but with a place for the error text, because
    // a rejected pattern needs its cause in the message.
    Chemical query(KivString(text.c_str()), &error);
    if (query.isNull()) {
      // Records the failure without leaving the test, so that one run shows all the patterns that
      // don't read. The jump that follows is needed because the match below takes the query's
      // data.
      ADD_FAILURE() << text << " does not read: " << error.c_str();
      continue;
    }
    // Goes through the molecules by index, since the parsed molecule and the peer's row of answers
    // are held in two vectors of the same order.
    for (size_t i = 0; i < targets.size(); ++i) {
      // The peer's whole row for this molecule; the column of the current pattern is picked out of
      // it below.
      const std::string& bits = peer.molecules[i].second;
      // Three cases have no answer to compare: the molecule did not read here, the peer has no row
      // for it, or the peer rejected the pattern. The order matters, as "none" is only four
      // characters long and must be ruled out before column j is read; otherwise its letters would
      // also pass for answers.
      if (targets[i].isNull() || bits == "none" || bits[j] == '-') continue;
      // The result of the match is reduced to found or not found, since the peer gives one
      // character per pattern and molecule and no number of matches.
      bool ours = targets[i]->match(0, query.data(), 0, nullptr, nullptr) > 0;
      // The rejected mark is already out of the way, so any character other than "1" counts here
      // as not found.
      bool theirs = bits[j] == '1';
      // Counted before the two answers are compared, so a match that turns out to be a known
      // difference is included in the total.
      found += ours ? 1 : 0;
      // The list of known differences is asked only on a disagreement. An entry whose two sides
      // have come to agree is therefore never recorded, and the check at the end reports it.
      if (ours != theirs) {
        // Looked up with the original and the script's own molecule text, the two forms in which
        // the entries are written. A disagreement without an entry falls through to the comparison
        // below and fails there.
        if (const Difference* d = knownDifference(original, peer.molecules[i].first)) {
          // Recorded before the jump, which skips the comparison for this molecule alone; the
          // pattern goes on to the next one.
          differing.insert(d);
          continue;
        }
      }
      // The reasons are added only for a rewritten pattern, and the test for the end of the map
      // has to come first because there is no row to read otherwise. They remind the reader of a
      // failure that the text shown is not the one in the file and why it was changed.
      std::string why = r == table.end() ? "" : " (" + reasonsOf(r->second->reasons) + ")";
      // Known differences have left the loop body by now, so any inequality here is unexpected. It
      // is not fatal, and the message names the parsed text and the molecule, which is enough to
      // repeat the single case.
      EXPECT_EQ(theirs, ours) << text << " in " << peer.molecules[i].first << why;
    }
  }
  // An exact count, so a pattern file with recursive patterns added or removed is noticed even
  // when all the remaining comparisons agree.
  EXPECT_EQ(212, recursive);
  // A lower bound that keeps the nested case represented: with 212 recursive patterns, more than
  // 40 of them have to hold a sub-query within a sub-query.
  EXPECT_GT(nesting, 40);
  // Guards against agreement through silence. If the matcher found nothing, each pair the peer
  // also leaves unmatched would still pass, so a minimum of real matches over all patterns and
  // molecules is required.
  EXPECT_GT(found, 400);
  // Every listed difference still differs (a stale entry hides nothing).
  for (const Difference& d : known)
    EXPECT_EQ(1u, differing.count(&d)) << d.pattern << " in " << d.smiles << " no longer differs";
  // Every rewritten pattern is one of the file's.
  for (const Rewritten& r : rewritten)
    EXPECT_EQ(1u, used.count(r.original)) << r.original << " is not in " << kPatterns;
}

}  // namespace nestedsmarts_test
