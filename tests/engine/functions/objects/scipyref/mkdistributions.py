#!/usr/bin/python3.11
# Writes distributions.h: the inverse complementary error function and the
# normal upper tail (and its inverse) as scipy computes them, the reference
# of the distribution tests. Run: python3.11 mkdistributions.py > distributions.h
import scipy
from scipy import special, stats

ys = [1e-300, 1e-200, 1e-100, 1e-30, 1e-12, 1e-6, 0.001, 0.01, 0.05, 0.1, 0.25, 0.5, 0.75, 0.9,
      0.999, 1.0, 1.001, 1.1, 1.25, 1.5, 1.75, 1.9, 1.95, 1.99, 1.999, 2 - 1e-6]
xs = [-8.0, -3.0, -1.5, -0.5, 0.0, 0.3, 1.0, 2.5, 5.0, 10.0, 30.0]
print("// Written by mkdistributions.py with scipy %s: do not edit." % scipy.__version__)
print("#ifndef VKB_TESTS_FUNCTIONS_OBJECTS_SCIPYREF_DISTRIBUTIONS_H")
print("#define VKB_TESTS_FUNCTIONS_OBJECTS_SCIPYREF_DISTRIBUTIONS_H")
print("namespace scipyref {")
print("// y, scipy.special.erfcinv(y)")
print("const double kErfcinv[][2] = {")
for y in ys:
    print("    {%.17g, %.17g}," % (y, special.erfcinv(y)))
print("};")
print("// x, scipy.stats.norm.sf(x)")
print("const double kNormSf[][2] = {")
for x in xs:
    print("    {%.17g, %.17g}," % (x, stats.norm.sf(x)))
print("};")
print("// p, scipy.stats.norm.isf(p)")
print("const double kNormIsf[][2] = {")
for p in [1e-20, 1e-8, 0.001, 0.05, 0.2, 0.5, 0.8, 0.95, 0.999]:
    print("    {%.17g, %.17g}," % (p, stats.norm.isf(p)))
print("};")
print("// z, 1 - exp(-exp(-1.618 z)) (scipy.stats.gumbel_r.sf(1.618 z))")
print("const double kGumbelSf[][2] = {")
for z in [-2.4, -1.0, 0.0, 0.5, 1.0, 3.0, 10.0, 50.0]:
    print("    {%.17g, %.17g}," % (z, stats.gumbel_r.sf(1.618 * z)))
print("};")
print("}  // namespace scipyref")
print("#endif")
