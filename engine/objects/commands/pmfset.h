// The pmf form of the set command: a hand-made potential-of-mean-force
// table of repulsive diagonal profiles for a list of atom codes.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_PMFSET_H
#define VKB_ENGINE_OBJECTS_COMMANDS_PMFSET_H

// Option flags of set_pmf.
enum : unsigned long long {
  PMF_DELETE = 1ULL << 8,       // the listed codes lose their first van der Waals type
  PMF_REPLACE = 0x400000ULL,    // set when append was not given
  PMF_HELP = 1ULL << 62         // print the syntax only
};

// Replaces the PMF table by one of n + 1 types (the listed codes get types
// 1 to n in order) with points samples per profile from d0 to margin: each
// diagonal profile (i, i) falls from energy to 0 as
// energy ((points - j - 1) / (points - 1))^function, every other row is 0.
// With help or no codes the syntax is printed. 1, or 0 after an error.
int set_pmf(const int* codes, int n, int points, int function, unsigned long long flags, double d0,
            double margin, double energy);
// set pmf <I_codes> [energy=] [margin=] [function=] [number=] [delete]
// [append] [help]: the words of the current command for set_pmf.
int vkSetPmf();

#endif
