// Helpers the Monte Carlo move files share (mcmoves.cpp, mclocal.cpp; the
// systematic search takes wrapTorsion):
// the step of one variable, wraps, the term switches, the Monte Carlo
// slot and the local deformation.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_MCSTEPS_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_MCSTEPS_H

struct S_AT_;
struct S_MCVA;

namespace mcsteps {

// Results of one attempt: done, an error (the move fails), or a failed
// attempt (another one is made).
enum { MC_ERROR = 0, MC_DONE = 1, MC_RETRY = -1 };

// The variable's value (kind 0 torsion, 1 angle, 2 bond).
double& value(S_AT_* a, int kind);
// The torsion's value wrapped into its period (2 pi / tKind, else 2 pi).
double wrapTorsion(const S_AT_* a, double t);
// u x f degrees in radians: u uniform in [-mcStep, mcStep), f the atom's
// occupancy with vx_occupancy, else 1.
double randomStep(const S_AT_* a);
// Sets the variable, through its equality group when the object has any.
void setValue(S_AT_* a, int kind, double x);
// Switches every energy term off (after pushTerms; popTerms gives them
// back).
void allTermsOff();
// Fixes (free 0) or frees (1) every variable of the current object.
void allVariables(int free);
// Marks in the Monte Carlo slot exactly the variables of mcva.
void markMcSlot();
// Evaluations of the minimisation just made taken off the shell's count.
void uncountMinimisation();
// Local deformation around the loop variable k. MC_DONE, MC_RETRY or
// MC_ERROR.
int localStep(int k, double* old, int* code);

}  // namespace mcsteps

#endif
