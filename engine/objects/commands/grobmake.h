// Graphics objects from skins and from matrices, and the merging of
// coincident points of a graphics object.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_GROBMAKE_H
#define VKB_ENGINE_OBJECTS_COMMANDS_GROBMAKE_H

struct S_VAMT;
struct S_VAGROB;

// make grob skin|surface|clash: kind is the keyword code of the form.
int vkMkGrobSkin(int kind);
// make grob M_matrix ...: a wire, solid or bar surface of the matrix.
int vkMkGrobMt(S_VAMT* matrix);
// Merges coincident points (average: whatever their normals, averaging
// them). 1, or 0 when memory ran out.
int uniqueGrobPoints(int average, S_VAGROB* grob);

// Options of the skin's graphics object.
enum {
  SKIN_WIRE = 0x1,    // points and lines, each edge once
  SKIN_NOSORT = 0x2,  // solid: three points per triangle, nothing merged
  SKIN_SMOOTH = 0x4,  // solid: coincident points merged, normals averaged
  SKIN_DELETE = 0x8   // the graphics object of the default name goes first
};

// The triangle soup in the shell's skin arrays (sh->coskvx ...) as a
// graphics object named name (null: "g_<object>_<molecule>" of the first
// molecule of slot), its transparency 0 to 255; the arrays pass to the
// object and the shell's skin pointers are cleared. 1, or 0 after a
// message ("[1951]" for an empty skin).
int mkGrobFromSkin(int slot, unsigned options, int transparency, const char* name);

// The wire form of a skin graphics object whose points are the shell's
// skin vertices: coincident points merged (colours along), the triangles'
// edges each kept once as its lines. index holds 2 n ints, the first n
// the identity; it becomes the line array. 1, or 0 when memory ran out.
int packSkinWire(S_VAGROB* grob, int* index);

#endif
