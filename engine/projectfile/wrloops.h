// The loop database file (".lps"): protein backbones as chunks of
// consecutive well-formed amino-acid residues, 16 bytes per residue (code,
// relative accessibility, backbone steps in 1/64 Angstrom, chi1 and chi2 in
// units of 1.5 degrees).
#ifndef VKB_ENGINE_PROJECTFILE_WRLOOPS_H
#define VKB_ENGINE_PROJECTFILE_WRLOOPS_H

namespace wrloops {
// One step component: (int)(64 x later) - (int)(64 x earlier), each product
// truncated toward zero, as the low byte of the difference.
signed char step(double later, double earlier);
// A torsion (radians) reduced to (-pi, pi] by the IEEE remainder, then
// floor(t x 120 / pi + 0.5).
signed char torsionUnits(double t);
}  // namespace wrloops

// write loops ["name"] [append|add] [selection]: the current object (or
// every object the selection marks) as chunks in name (default "def", the
// extension always ".lps"). 1, also when nothing qualified; 0 when the file
// cannot be opened.
int wrLoops();

#endif
