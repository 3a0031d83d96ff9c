// Small numeric helpers of the learning and numeric library kept beside
// their callers: the greatest common divisor (atom labels), integer
// division with remainder, a normal random deviate, the rounding of a step
// to 1, 2 or 5 times a power of ten, and the gamma and beta special
// functions (log-gamma, regularised incomplete gamma and beta, Student's t).
#ifndef VKB_LEARN_DATA_NUMERICHELP_H
#define VKB_LEARN_DATA_NUMERICHELP_H

// The greatest common divisor of a and b (both non-zero); the remainder
// truncates toward zero, so negative arguments can give a negative result.
int nod(int a, int b);
// Quotient truncated toward zero; remainder with the numerator's sign.
int iDivide(int numerator, int denominator, int& remainder);
// A standard normal deviate by the polar method; every second call gives
// the deviate stored by the one before.
double gaussDistr();
// 1, 2 or 5 times a power of ten near x; 0 for x below 1e-10.
double niceRoundedDecimalStep(double x);

class SFGamma {
public:
  double a;
  double tiny = 2.2250738585072014e-308;  // stands in for a zero denominator
  double eps = 3e-7;
  double itmax = 150;

  static const double C[6];
  static const double C0;
  static const double SQRT_2_PI;

  explicit SFGamma(double a) : a(a) {}
  static double gammaLn(double x);
  static double gamma(double x);
  // P(a, x) and Q(a, x) = 1 - P(a, x); 0 for x < 0 or a <= 0.
  double incomplete(double x) const;
  double complementIncomplete(double x) const;
  double computeSer(double a, double x) const;
  double computeComplementCF(double a, double x) const;
};

class SFBeta {
public:
  double a, b;
  double tiny = 2.2250738585072014e-308;
  double eps = 3e-7;
  double itmax = 150;
  double lnBeta;

  SFBeta(double a, double b);
  // I_x(a, b); x itself outside (0, 1).
  double incomplete(double x) const;
  double computeCF(double a, double b, double x) const;
  // P(T <= t) for Student's t with nu degrees of freedom.
  static double studentProbability(double t, double nu);
};

#endif
