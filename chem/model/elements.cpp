// The element table: symbols, atom sizes, average and monoisotopic weights
// and the organic class of the chemical elements 1 to 103, followed by the
// pseudo-elements of queries (any atom, atom classes, R labels,
// pharmacophore points). Average weights are the older standard values
// (C 12.01115); elements without a stable isotope carry the mass number of
// a long-lived one in both weights. The atom size of uncommon elements is
// 999: only its ratio to carbon's is read. Below the table, the rules built
// on it: default valence, implicit hydrogens, molecular weight and element
// categories.
#include "chem/model/elements.h"

#include "chem/model/chemdata.h"

const S_ELEMENT Elements[183] = {
    {"  ", 0, 0, 0, 0},  // 0: no element
    {"H ", 275, 1.00797, 1.0078250319, 0},  // 1
    {"He", 999, 4.0026, 4.0026032497, 0},  // 2
    {"Li", 999, 6.939, 7.0160040, 0},  // 3
    {"Be", 999, 9.0122, 9.0121821, 0},  // 4
    {"B ", 387, 10.811, 11.0093055, 0},  // 5
    {"C ", 387, 12.01115, 12.0, 1},  // 6
    {"N ", 350, 14.0067, 14.0030740074, 2},  // 7
    {"O ", 337, 15.9994, 15.9949146223, 3},  // 8
    {"F ", 325, 18.9984, 18.9984032, 4},  // 9
    {"Ne", 999, 20.183, 19.9924356, 0},  // 10
    {"Na", 999, 22.9898, 22.98976966, 0},  // 11
    {"Mg", 999, 24.312, 23.98504187, 0},  // 12
    {"Al", 999, 26.9815, 26.98153841, 0},  // 13
    {"Si", 550, 28.086, 27.97692649, 0},  // 14
    {"P ", 470, 30.9738, 30.97376149, 5},  // 15
    {"S ", 452, 32.064, 31.97207073, 6},  // 16
    {"Cl", 437, 35.453, 34.96885271, 7},  // 17
    {"Ar", 999, 39.948, 39.9623831, 0},  // 18
    {"K ", 999, 39.102, 38.9637069, 0},  // 19
    {"Ca", 999, 40.08, 39.9625912, 0},  // 20
    {"Sc", 999, 44.956, 44.9559102, 0},  // 21
    {"Ti", 999, 47.90, 47.9479471, 0},  // 22
    {"V ", 999, 50.942, 50.9439635, 0},  // 23
    {"Cr", 999, 51.996, 51.9405119, 0},  // 24
    {"Mn", 999, 54.938, 54.9380496, 0},  // 25
    {"Fe", 999, 55.847, 55.9349421, 0},  // 26
    {"Co", 999, 58.9332, 58.9332002, 0},  // 27
    {"Ni", 999, 58.71, 57.9353479, 0},  // 28
    {"Cu", 999, 63.54, 62.9296011, 0},  // 29
    {"Zn", 999, 65.37, 63.9291466, 0},  // 30
    {"Ga", 999, 69.72, 68.925581, 0},  // 31
    {"Ge", 999, 72.59, 73.9211782, 0},  // 32
    {"As", 999, 74.9216, 74.9215964, 0},  // 33
    {"Se", 999, 78.96, 79.9165218, 0},  // 34
    {"Br", 437, 79.904, 78.9183379, 0},  // 35
    {"Kr", 999, 83.80, 83.911507, 0},  // 36
    {"Rb", 999, 85.47, 84.9117924, 0},  // 37
    {"Sr", 999, 87.62, 87.9056143, 0},  // 38
    {"Y ", 999, 88.905, 88.9058479, 0},  // 39
    {"Zr", 999, 91.22, 89.9047037, 0},  // 40
    {"Nb", 999, 92.906, 92.9063775, 0},  // 41
    {"Mo", 999, 95.94, 97.9054078, 0},  // 42
    {"Tc", 999, 99, 99, 0},  // 43
    {"Ru", 999, 101.07, 101.9043495, 0},  // 44
    {"Rh", 999, 102.905, 102.905504, 0},  // 45
    {"Pd", 999, 106.4, 105.903483, 0},  // 46
    {"Ag", 999, 107.868, 106.905093, 0},  // 47
    {"Cd", 999, 112.40, 113.9033581, 0},  // 48
    {"In", 999, 114.82, 114.903878, 0},  // 49
    {"Sn", 999, 118.69, 119.9021966, 0},  // 50
    {"Sb", 999, 121.75, 120.903818, 0},  // 51
    {"Te", 999, 127.60, 129.9062228, 0},  // 52
    {"I ", 437, 126.9045, 126.904468, 0},  // 53
    {"Xe", 999, 131.30, 131.904154, 0},  // 54
    {"Cs", 999, 132.905, 132.905447, 0},  // 55
    {"Ba", 999, 137.34, 137.905241, 0},  // 56
    {"La", 999, 138.91, 138.906348, 0},  // 57
    {"Ce", 999, 140.12, 139.905434, 0},  // 58
    {"Pr", 999, 140.907, 140.907648, 0},  // 59
    {"Nd", 999, 144.24, 141.907719, 0},  // 60
    {"Pm", 999, 145, 145, 0},  // 61
    {"Sm", 999, 150.35, 151.919728, 0},  // 62
    {"Eu", 999, 151.96, 152.921226, 0},  // 63
    {"Gd", 999, 157.25, 157.924101, 0},  // 64
    {"Tb", 999, 158.924, 158.925343, 0},  // 65
    {"Dy", 999, 162.50, 163.929171, 0},  // 66
    {"Ho", 999, 164.930, 164.930319, 0},  // 67
    {"Er", 999, 167.26, 165.93029, 0},  // 68
    {"Tm", 999, 168.934, 168.934211, 0},  // 69
    {"Yb", 999, 173.04, 173.9388581, 0},  // 70
    {"Lu", 999, 174.97, 174.9407679, 0},  // 71
    {"Hf", 999, 178.49, 179.9465488, 0},  // 72
    {"Ta", 999, 180.948, 180.947996, 0},  // 73
    {"W ", 999, 183.85, 183.950933, 0},  // 74
    {"Re", 999, 186.2, 186.9557508, 0},  // 75
    {"Os", 999, 190.2, 191.961479, 0},  // 76
    {"Ir", 999, 192.2, 192.962924, 0},  // 77
    {"Pt", 999, 195.09, 194.964774, 0},  // 78
    {"Au", 999, 196.967, 196.966552, 0},  // 79
    {"Hg", 999, 200.59, 201.970626, 0},  // 80
    {"Tl", 999, 204.37, 204.974412, 0},  // 81
    {"Pb", 999, 207.19, 207.976636, 0},  // 82
    {"Bi", 999, 208.980, 208.980383, 0},  // 83
    {"Po", 999, 210, 210, 0},  // 84
    {"At", 999, 210, 210, 0},  // 85
    {"Rn", 999, 222, 222, 0},  // 86
    {"Fr", 999, 223, 223, 0},  // 87
    {"Ra", 999, 226, 226, 0},  // 88
    {"Ac", 999, 227, 227, 0},  // 89
    {"Th", 999, 232.038, 232.0380504, 0},  // 90
    {"Pa", 999, 231, 231, 0},  // 91
    {"U ", 999, 238.03, 238.0507826, 0},  // 92
    {"Np", 999, 237, 237, 0},  // 93
    {"Pu", 999, 244, 244, 0},  // 94
    {"Am", 999, 243, 243, 0},  // 95
    {"Cm", 999, 247, 247, 0},  // 96
    {"Bk", 999, 247, 247, 0},  // 97
    {"Cf", 999, 251, 251, 0},  // 98
    {"Es", 999, 252, 252, 0},  // 99
    {"Fm", 999, 257, 257, 0},  // 100
    {"Md", 999, 258, 258, 0},  // 101
    {"No", 999, 259, 259, 0},  // 102
    {"Lr", 999, 257, 257, 0},  // 103
    {"* ", 0, 0, 0, 0},  // 104
    {"G1", 0, 0, 0, 0},  // 105
    {"G2", 0, 0, 0, 0},  // 106
    {"M1", 0, 0, 0, 0},  // 107
    {"M2", 0, 0, 0, 0},  // 108
    {"  ", 0, 0, 0, 0},  // 109
    {"  ", 0, 0, 0, 0},  // 110
    {"  ", 0, 0, 0, 0},  // 111
    {"  ", 0, 0, 0, 0},  // 112
    {"X ", 0, 0, 0, 0},  // 113
    {"L ", 0, 0, 0, 0},  // 114
    {"D ", 275, 2.0135532, 2.0135532, 0},  // 115: deuterium
    {"T ", 275, 3.0160492, 3.0160492, 0},  // 116: tritium
    {"A ", 0, 0, 0, 0},  // 117
    {"a ", 0, 0, 0, 0},  // 118
    {"Q ", 0, 0, 0, 0},  // 119
    {"R#", 0, 0, 0, 0},  // 120
    {"R1", 0, 0, 0, 0},  // 121
    {"R2", 0, 0, 0, 0},  // 122
    {"R3", 0, 0, 0, 0},  // 123
    {"R4", 0, 0, 0, 0},  // 124
    {"R5", 0, 0, 0, 0},  // 125
    {"R6", 0, 0, 0, 0},  // 126
    {"R7", 0, 0, 0, 0},  // 127
    {"R8", 0, 0, 0, 0},  // 128
    {"R9", 0, 0, 0, 0},  // 129
    {"  ", 0, 0, 0, 0},  // 130
    {"  ", 0, 0, 0, 0},  // 131
    {"  ", 0, 0, 0, 0},  // 132
    {"  ", 0, 0, 0, 0},  // 133
    {"  ", 0, 0, 0, 0},  // 134
    {"  ", 0, 0, 0, 0},  // 135
    {"  ", 0, 0, 0, 0},  // 136
    {"  ", 0, 0, 0, 0},  // 137
    {"  ", 0, 0, 0, 0},  // 138
    {"  ", 0, 0, 0, 0},  // 139
    {"  ", 0, 0, 0, 0},  // 140
    {"  ", 0, 0, 0, 0},  // 141
    {"  ", 0, 0, 0, 0},  // 142
    {"  ", 0, 0, 0, 0},  // 143
    {"  ", 0, 0, 0, 0},  // 144
    {"  ", 0, 0, 0, 0},  // 145
    {"  ", 0, 0, 0, 0},  // 146
    {"  ", 0, 0, 0, 0},  // 147
    {"  ", 0, 0, 0, 0},  // 148
    {"  ", 0, 0, 0, 0},  // 149
    {"Qa", 0, 0, 0, 0},  // 150
    {"Qd", 0, 0, 0, 0},  // 151
    {"Qm", 0, 0, 0, 0},  // 152
    {"Qh", 0, 0, 0, 0},  // 153
    {"Qp", 0, 0, 0, 0},  // 154
    {"Qn", 0, 0, 0, 0},  // 155
    {"Qx", 0, 0, 0, 0},  // 156
    {"Qv", 0, 0, 0, 0},  // 157
    {"  ", 0, 0, 0, 0},  // 158
    {"  ", 0, 0, 0, 0},  // 159
    {"  ", 0, 0, 0, 0},  // 160
    {"  ", 0, 0, 0, 0},  // 161
    {"  ", 0, 0, 0, 0},  // 162
    {"  ", 0, 0, 0, 0},  // 163
    {"  ", 0, 0, 0, 0},  // 164
    {"  ", 0, 0, 0, 0},  // 165
    {"  ", 0, 0, 0, 0},  // 166
    {"  ", 0, 0, 0, 0},  // 167
    {"  ", 0, 0, 0, 0},  // 168
    {"  ", 0, 0, 0, 0},  // 169
    {"  ", 0, 0, 0, 0},  // 170
    {"  ", 0, 0, 0, 0},  // 171
    {"  ", 0, 0, 0, 0},  // 172
    {"  ", 0, 0, 0, 0},  // 173
    {"  ", 0, 0, 0, 0},  // 174
    {"  ", 0, 0, 0, 0},  // 175
    {"  ", 0, 0, 0, 0},  // 176
    {"  ", 0, 0, 0, 0},  // 177
    {"  ", 0, 0, 0, 0},  // 178
    {"  ", 0, 0, 0, 0},  // 179
    {"  ", 0, 0, 0, 0},  // 180
    {"  ", 0, 0, 0, 0},  // 181
    {"", 0, 0, 0, 0},  // 182: end of symbol lookups
};

// ---- element rules: valence, hydrogens, weight, category ----

namespace elements_cpp {

// The row of an element code, row 0 (no element, zero weights) for codes
// outside the table.
const S_ELEMENT& row(int code) { return Elements[code >= 0 && code < EL_COUNT ? code : 0]; }

// Elements whose default valence S_KIV_AT::V knows; every other element
// takes its valence from its bonds.
bool hasDefaultValence(int e) {
  switch (e) {
    case 5: case 6: case 7: case 8: case 9: case 14: case 15: case 16: case 17:
    case 33: case 34: case 35: case 53: return true;
    default: return false;
  }
}

}  // namespace elements_cpp

int S_KIV_AT_COMMON::category() const {
  switch (element) {
    case 3: case 11: case 19: case 37: case 55: case 87: return 1;
    case 4: case 12: case 20: case 38: case 56: case 88: return 2;
    case 13: case 31: case 49: case 50: case 81: case 82: case 83: return 4;
    case 5: case 14: case 32: case 33: case 51: case 52: case 84: return 5;
    case 1: case 6: case 7: case 8: case 15: case 16: case 34: return 6;
    case 9: case 17: case 35: case 53: case 85: return 7;
    case 2: case 10: case 18: case 36: case 54: case 86: return 8;
    default: break;
  }
  int e = element;
  if ((e >= 21 && e <= 30) || (e >= 39 && e <= 48) || (e >= 72 && e <= 80) ||
      (e >= 104 && e <= 112))
    return 3;
  if ((e >= 57 && e <= 71) || (e >= 89 && e <= 103)) return 9;
  return 0;
}

int S_KIV_AT::V() const {
  int s = bondOrderSum;
  switch (common.element) {
    case 5: case 7: return s <= 4 ? 3 : 5;                            // B, N
    case 6: case 14: return 4;                                        // C, Si
    case 15: case 33: return s <= 4 ? 3 : s <= 6 ? 5 : 6;             // P, As
    case 16: case 34: return s <= 3 ? 2 : s <= 5 ? 4 : 6;             // S, Se
    case 8: return 2;                                                 // O
    case 9: return 1;                                                 // F
    case 17: case 35: case 53: return s <= 2 ? 1 : s <= 4 ? 3 : s <= 6 ? 5 : 7;  // Cl, Br, I
    default: return s;
  }
}

int S_KIV_AT::H(bool total) const {
  if (common.element == EL_H) return 0;
  // A query hydrogen count (stored plus 1) answers for itself.
  if (common.hCount > 1) return common.hCount - 1;
  int v = V();
  int h = 0;
  if (v != 0) {
    // Elements without a default valence take it from their bonds: a
    // charge there is the ion's own, not room for hydrogens.
    bool ownValence = elements_cpp::hasDefaultValence(common.element);
    h = v + (ownValence ? common.charge / 12 : 0) - bondOrderSum;
    if (h < 0) h = 0;
  }
  // A hydrogen count written in brackets (stored plus 1) is the atom's
  // count; one recorded by removing explicit hydrogens (hAtLeast) is a
  // lower bound, since the removed ones were counted among the bonds.
  if (hStored > 0) h = common.hAtLeast && h > hStored - 1 ? h : hStored - 1;
  if (total) h += nHNbr;
  return h;
}

int ChemicalData::H() const {
  int n = 0;
  for (int i = 0; i < nAtoms(); ++i) {
    const S_KIV_AT& a = atom(i);
    n += a.element() == EL_H ? 1 : a.H(false);
  }
  return n;
}

double ChemicalData::weight(bool average) const {
  double w = 0;
  int implicitH = 0;
  for (int i = 0; i < nAtoms(); ++i) {
    const S_KIV_AT& a = atom(i);
    const S_ELEMENT& e = elements_cpp::row(a.element());
    w += a.massDiff + (average ? e.avgWeight : e.monoWeight);
    implicitH += a.H(false);
  }
  const S_ELEMENT& h = Elements[EL_H];
  return w + implicitH * (average ? h.avgWeight : h.monoWeight);
}
