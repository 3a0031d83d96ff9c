// The bond commands: make bond and delete bond (vkMkDtBond), automatic
// bonding by distance (mkBondAuto) and set bond (vkSetBondType).
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_BONDCMD_H
#define VKB_ENGINE_OBJECTS_COMMANDS_BONDCMD_H

// Bonds the marked atoms of the first marked read object by distance
// (flags: bit 0x4 inside molecules, 0x40000 quiet). The bonds made; 0
// also after an error.
int mkBondAuto(int slot, unsigned long long flags);
// set bond [type] {auto|i_ty} as_1 [as_2]. 1, or 0 after an error.
int vkSetBondType();
// make bond disulfide|peptide|simple (kind: the keyword's code) on the current
// internal-coordinate object, or on the first object of the first
// selection. 1, or 0 after an error.
int vkMkSSBond(int kind);

#endif
