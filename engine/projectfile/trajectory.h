// Trajectory files (".trj", magic 98765): the header (minus the atom count,
// the conditions block, the variable map), one frame per stored state (the
// energy, the active terms' values, the variables taking part), and the
// frame form of the store command, which keeps one trajectory open per
// shell.
#ifndef VKB_ENGINE_PROJECTFILE_TRAJECTORY_H
#define VKB_ENGINE_PROJECTFILE_TRAJECTORY_H

#include <cstdint>
#include <cstdio>  // for FILE
#include <string>
#include <vector>

struct S_OB_;

enum { TRAJ_MAGIC = 98765 };

namespace trajectory {
// f(atom, position) for the object's atoms in atom order, the order of a
// trajectory's variable map (ob const or not).
template <class Ob, class F>
void eachAtom(Ob* ob, F f) {
  int i = 0;
  for (auto* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
    for (auto* re = ml->firstRes; re; re = re->next)
      for (auto* a = re->firstAtom; a && a->re == re; a = a->next) f(a, i++);
}
// The variable map of the object for the selection mask: per atom with a
// variable taking part (its mask shares a bit with mask), 8 x its 0-based
// position + 1 for the bond length, + 2 for the bond angle, + 4 for the
// torsion; *nvar gets the number of variables taking part.
std::vector<int32_t> variableMap(const S_OB_* ob, uint32_t mask, int* nvar);
// The active energy terms, the ones every frame carries a value of.
int activeTerms();
// name with ".trj" when it has no extension.
std::string path(const char* name);
}  // namespace trajectory

// Opens the trajectory name (".trj" by default) with mode "wb" or "ab" into
// *file and, unless appending, writes the header for count atoms and the
// variables of the current object that share a bit with mask. Appending
// needs checkTrajectory to accept the file. 1, or 0 after the message.
int openTrajectory(const char* name, const char* mode, FILE** file, int count, uint32_t mask);
// One frame of the current object at the descriptor's position: energy,
// the active terms' values in term-table order, then per atom its bond
// length, bond angle and torsion where their masks share a bit with mask.
void add2Trajectory(int fd, uint32_t mask, double energy);
// Closes the trajectory store frame keeps open; nothing when none is.
void closeTrajectory();
// store frame [write|append|add] ["name"]: the current object's state as
// a frame of the open trajectory (opened first when none is, or when the
// object's atom count changed); write closes it. syntax is the store
// command's usage text. 1, or 0 after "[997] wrong argument(s)".
int vkStoreFrame(const char* syntax);

#endif
