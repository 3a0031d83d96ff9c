// The minimisers of the current object's energy over its free variables
// (sh->vafe): vekminimize picks quasi-Newton (newton1, BFGS with a line
// search) for small problems and conjugate gradient (cjgdmi, Powell and
// Beale restarts) for large ones, re-evaluates the final point with fresh
// lists and leaves {code, ncalls, rms gradient} in R_out.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_MINIMIZE_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_MINIMIZE_H

// Termination codes.
enum E_MINSTAT {
  minOk = 0, mncallsOK = 1, tolGradOK = 2, tolFuncOK = 3, tolXdiffOK = 4, minNumGrad = 5,
  minInterrupt = 6, minHighEner = 7, minUpHill = 8, MinFail = 9
};
// The name of a code ("minOk" ... "MinFail"), "?" outside.
const char* minStatusName(int code);

// Minimises with up to mncalls evaluations. Bit 24 of flags turns the
// progress marks on (l_showMinSteps does too). A termination code; 1 at
// once for mncalls 0, 0 after [2990] for a negative mncalls or a failed
// single evaluation.
int vekminimize(unsigned long long flags);

// Quasi-Newton from x (n values, g its gradient, f its value); w holds
// the eight work arrays, h the packed inverse Hessian. x and g end at the
// best point. A termination code.
int newton1(double tolGrad, double tolFunc, double drop, double f, int n, double* x, double* g,
            double* w[8], double* h, int mncalls, unsigned long long flags);
// Evaluates point x: the free variables set from it, coordinates rebuilt,
// lists rebuilt when atoms moved beyond listUpdateThreshold; f and g out.
// 1, 0 when interrupted, 2 when rebuilding the lists failed.
int exfumi(double* f, const double* x, double* g, unsigned long long flags);
// Conjugate gradient from the current variable values; work holds 6n
// reals. A termination code.
int cjgdmi(int marks, double* work, int mncalls);
// out = H v for the packed upper-triangle symmetric H of order n.
void mxve(int n, const double* h, const double* v, double* out);
// 1 when an atom of the current object moved farther than
// listUpdateThreshold from where the lists were built.
int bgdfco();
// Root-mean-square of the free-variable derivatives, kept in sh->gradRms.
double clavgd();

// The evaluation newton1 and cjgdmi call, replaceable so that the
// minimisers can be checked on small functions: evaluate x into f and g;
// 1, 0 when interrupted, 2 when the lists could not be rebuilt. Null
// restores the object's evaluation.
using MinEvaluator = int (*)(double* f, const double* x, double* g, int n, void* data);
void setMinEvaluator(MinEvaluator evaluate, void* data);

#endif
