#!/usr/bin/python3
# Prints the reference table of the gamma and beta special-function tests
# (tests/base/values/numerichelp_test.cpp) from scipy: regularised
# incomplete gamma P(a, x), Q(a, x), incomplete beta I_x(a, b) and
# Student's t distribution over a grid of parameters.
from scipy import special, stats

print("// a, x, P, Q")
for a in (0.5, 1, 2, 5, 12.5, 30):
    for x in (0.1, 1, 3, 10, 31, 60):
        print("    {%g, %g, %.10g, %.10g}," % (a, x, special.gammainc(a, x), special.gammaincc(a, x)))
print("// a, b, x, I")
for a, b in ((0.5, 0.5), (2, 3), (5, 1.5), (10, 20)):
    for x in (0.05, 0.4, 0.7, 0.95):
        print("    {%g, %g, %g, %.10g}," % (a, b, x, special.betainc(a, b, x)))
print("// t, nu, P")
for t, nu in ((2.228, 10), (-1.5, 3), (0.3, 1), (4, 30)):
    print("    {%g, %g, %.10g}," % (t, nu, stats.t.cdf(t, nu)))
print("// x, ln gamma")
for x in (0.5, 1.5, 7, 30):
    print("    {%g, %.12g}," % (x, special.gammaln(x)))
