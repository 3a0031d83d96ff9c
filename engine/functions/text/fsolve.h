// Closed-form roots of cubic equations and complex cube roots, shared by
// SolveCubic and CubicRoot.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FSOLVE_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FSOLVE_H

#include <complex>

template <typename T>
using KivComplex = std::complex<T>;

// The three cube roots of z, at the angles t/3, (t - 2pi)/3, (t + 2pi)/3
// with t in [-pi/2, 3pi/2).
void cubicRoot(const KivComplex<double>& z, KivComplex<double> roots[3]);
// The three roots of a x^3 + b x^2 + c x + d = 0 by Cardano's method;
// false when no pair of cube roots multiplies to -h.
bool solveCubic(double a, double b, double c, double d, KivComplex<double> roots[3]);

#endif
