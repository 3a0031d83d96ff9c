// What the Monte Carlo command (montecarlo.cpp) shares with its escape
// actions (mcescape.cpp): the saved variables of the last accepted state
// and the Boltzmann factor of a temperature.
#ifndef VKB_ENGINE_FORCEFIELD_MCRUN_H
#define VKB_ENGINE_FORCEFIELD_MCRUN_H

// The Monte Carlo and free variables into olva, and back.
void mcSaveVariables();
void mcRestoreVariables();
// kT in kcal/mol of temperature t in K.
double mcKT(double t);

#endif
