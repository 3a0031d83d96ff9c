// Listings of the parameter tables the libraries load: atom codes, the
// covalent, van der Waals and hydrogen-bond types, residue types, the
// distance- and variable-restraint types, the comparison matrices, the
// MMFF atom-type descriptions, a preference's choices and the
// potential-of-mean-force table.
#ifndef VKB_ENGINE_IO_WRITE_SHOWPARAMS_H
#define VKB_ENGINE_IO_WRITE_SHOWPARAMS_H

struct S_VAPREF;

// Each lists its table: 1, or 0 after its "not loaded" error.
int sh_atcd();
int sh_bsty();
int sh_bbty();
int sh_toty();
int sh_vwty();
int sh_hbty();
// Local residue types of every molecule, then the library's.
int sh_rety();
// The distance- and variable-restraint types: 0 after the library check.
int sh_cnty();
int sh_rsty();
int sh_aacmmt();
// Not active: report [2710] / [2711] and answer 1.
int sh_hdty();
int sh_krcd();
// The MMFF type descriptions matching the remaining argument words
// (integers: type numbers; texts: any part of the line, any case); takes
// them out of the command. 0 after [2702] for a type of 200 or more.
int sh_atcdMMFF();
// The choices of a preference, the current one marked. 1.
int shPref(const S_VAPREF* p);
// The potential-of-mean-force table; with bit 0x40000 of flags only
// i_out (the type count). 1.
int shPmf(unsigned long long flags);

// The description lines of the MMFF types and their count.
extern const char* const mmffTypeLines_[];
extern const int nMmffTypeLines_;

#endif
