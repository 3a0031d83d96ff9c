// The translate, transform and rotate commands, and the crystal symmetry
// operator applied to a list of points.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_GEOMCMDS_H
#define VKB_ENGINE_OBJECTS_COMMANDS_GEOMCMDS_H

// translate <os|ms>|<grob>..|origin <R_xyz>|<M_xyz> [add] [symmetry]
int vkTranslate();
// transform <as>|<grob> <R_12>|<R_6>, transform <as> <i_operator>
// [translate[={x,y,z}]], transform <sarray> "toupper"|"tolower"|"trim"
int vkTransform();
// rotate <os|ms>|<grob>..|origin|view <M_3x3> [add]
int vkRotate();

// Flags of SymmTransformXyz.
enum : unsigned long long {
  SYMM_FRACTIONAL = 0x20000,     // points and reference point are fractional
  SYMM_KEEP_CELL = 0x8,          // the reference point's image stays in its cell
  SYMM_CELL_REFERENCE = 1ULL << 32  // the reference point follows the cell (and stays in its cell)
};
// Applies symmetry operator number op (0-based, counting on into the 27
// neighbour cells) of the space-group setting to n points (x, y, z each)
// into out. cell: a, b, c, alpha, beta, gamma (radians) and, with
// SYMM_CELL_REFERENCE, a reference point; otherwise the points' mean is
// the reference. R_out gets the transformation (12 values), I_out the
// cell correction, the floors of reference and image and the lattice
// shift (12 integers). 1, or 0 after "[3830]" or an allocation failure.
int SymmTransformXyz(const float* points, int n, int op, int setting, const double* cell, float* out,
                     unsigned long long flags);

#endif
