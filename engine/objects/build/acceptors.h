// The lone-pair rule of hydrogen-bond acceptors: how many acceptor
// centres an oxygen, sulfur or nitrogen has and how they are placed; the
// pseudo-atoms built at those centres and the build pseudo command.
#ifndef VKB_ENGINE_OBJECTS_BUILD_ACCEPTORS_H
#define VKB_ENGINE_OBJECTS_BUILD_ACCEPTORS_H

struct S_AT_;

// The number of acceptor centres of the atom (0 for none; with l_warn a
// "strange oxygen/nitrogen" warning [70]-[76] when its bonding fits no
// case) with the bond angle and torsion step (radians; 120 and 180 degrees
// by default) and the two reference atoms that place them with aftoco.
int calcAcceptorParams(S_AT_* atom, double* angle, double* step, S_AT_** ref1, S_AT_** ref2);

// Inserts the atom's acceptor pseudo-atoms "vb.." (code 310) 1.7 A from
// it: in an internal-coordinate object as tree variables, otherwise placed
// and bonded at once. The number built.
int mkAcceptor(S_AT_* atom);

// build pseudo: the pseudo-atoms of every n, o and s atom of the current
// object. 1, or 0 when there is no object or the tree rebuild failed.
int vkMkAcceptor();

#endif
