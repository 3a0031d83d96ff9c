// What the Monte Carlo command (montecarlo.cpp) shares with its escape
// actions (mcescape.cpp) and its set-up steps (mcsetup.cpp): the saved
// variables of the last accepted state, the Boltzmann factor of a
// temperature, and the set-up of the residue arrays, site, superimposed
// molecules and loops.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_MCRUN_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_MCRUN_H

// The Monte Carlo and free variables into olva, and back.
void mcSaveVariables();
void mcRestoreVariables();
// kT in kcal/mol of temperature t in K.
double mcKT(double t);

struct S_MCVA;
struct S_RE_;

namespace mcsetup {

// The two real arrays of the residue choice (means, RMSDs: one element
// per residue) into re_ener and re_sigm, and re_work. 1, or 0 after the
// error.
int residueArrays();
// A residue with an atom in sl_site; an amino acid (residue class 0).
bool inSite(S_RE_* residue);
bool isAminoAcid(const S_RE_* residue);
// The switchable residues checked, their side chains switched off, their
// switching energies summed into mcCorrection. 1, or 0 after the message.
int setupSite();
// Every side chain of the site present again.
void siteBackOn();
// The superimpose and tether checks, the placing variables freed. 1, or
// 0 after the message.
int setupSuper();
// The short name of a Monte Carlo variable ("phi", "xi1", ...).
const char* varName(const S_MCVA& v);
// The loops of the local deformation and their listing. 1, or 0 after
// the message.
int setupLocal();
// The settings of the run (l_info); fast adds the gradient threshold.
void printSettings(bool fast);

}  // namespace mcsetup

#endif
