// The slot algebra that expression evaluation and variable copies need of
// the selection language, in its least form until that lands: copying,
// clearing, inverting and propagating one atom- or variable-selection slot
// over the shell's object tree, and the element order of a slot.
#ifndef VKB_ENGINE_OBJECTS_SLOTS_SERVICES_H
#define VKB_ENGINE_OBJECTS_SLOTS_SERVICES_H

// Atom slots: bit s of every node's selMask; slotLevel[s] their level.
// a_copy gives d the level of s and, on every node, bit d the value of
// bit s. zcslat clears the slot on every node. Slots outside 0..31 are
// ignored.
void a_copy(int d, int s);
void zcslat(int s);
// Downward propagation from the level: every node below a node of that
// level takes its bit. Nothing for level 4.
void a_propagate(int level, int s);
// Upward recomputation: every node above the level becomes the union of
// its children; "[3176] vek-absurd in a_ascend" for a level outside 1..4.
int a_ascend_lv(int level, int s);
int a_ascend(int s);
// Inverts the slot at its level over all nodes of the level, then the
// other levels follow; "[3175] vek-absurd in invSlat" for a bad level.
int invSlat(int s);

// Variable slots: bit s of the three variable masks of every atom of the
// objects of kind 0. V_copy sets bit d to bit s (nothing when d is s),
// zcslva clears, invSlva inverts.
void V_copy(int d, int s);
void zcslva(int s);
void invSlva(int s);

#endif
