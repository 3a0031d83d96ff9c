// Distance-restraint types: the 22 special types of the bond builders and
// the numbered types of the shell, read from the built-in text vekcnt.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_RESTRAINTY_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_RESTRAINTY_H

// Kinds of a type.
enum { CN_LOCAL = 0, CN_GLOBAL = 1, CN_SPECIAL_SHARP = 2, CN_SPECIAL = 3 };

struct S_CNTY {
  const char* name;   // special types only
  double w;           // weight
  double lo, up;      // bounds, Angstrom
  double sharp;       // 0 for global types
  double target2;     // target distance squared
  unsigned char kind;
  unsigned char defined;
};

// Reads vekcnt into the special and the numbered types (flag FF_ONLY:
// replace the numbered table instead of extending it); name is only
// resolved. 1, or 0 after "[3602] ...".
int rd_cnty(const char* name, unsigned long long flags);
// The first defined numbered type equal to t in kind and, within 2.22e-15,
// in weight, bounds, sharpness and target; null when there is none.
S_CNTY* fncnty(const S_CNTY* t);
// Frees both tables; deleteShell calls it.
void freeRestraintTypes();

#endif
