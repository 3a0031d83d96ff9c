// What the interpreter needs of the force field until that subsystem is
// built: the covalent type records that start-up allocates, the covalent
// bridge type names.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_FORCEFIELD_SERVICES_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_FORCEFIELD_SERVICES_H

// Start-up sizes of the covalent type tables.
enum { FF_BBTY_START = 300, FF_BSTY_START = 100, FF_TOTY_START = 800 };

// Bond-stretching type (40 bytes).
struct S_BSTY {
  char names[2][3];      // two atom-code names, or an element pair
  int key;
  int bondType;          // classic entries
  double fc;             // force constant
  double r0;             // equilibrium length, Angstrom
  unsigned char defined;
};

// Bond-angle bending type (56 bytes).
struct S_BBTY {
  char names[3][3];
  int nu;                // key
  double fc;
  double th0;            // ideal angle, radians
  double sth0;
  double cth0;
  unsigned char defined;
};

// Torsion and out-of-plane type (88 bytes).
struct S_TOTY {
  char names[4][3];
  int key;
  int n;
  double a;
  double angle;
  double b;
  double t1, t2, t3;
  int link;              // next extra entry of the same classic type
  short fold, sign, exact, heavy, pseudo;
  char reference;
  unsigned char defined;
};

// The covalent bridge types of the disulfide term.
enum { FF_BRIDGE_TYPES = 22 };

extern const char* const sscntyna_[FF_BRIDGE_TYPES];


// Counts the built-in function Nof reads: 1 when the three MMFF parameter
// tables are loaded, and the PMF type count.
int nofMmffTables();
int nofPmfTypes();

#endif
