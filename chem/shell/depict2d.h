// 2D depiction runs and coordinate templates: the 2D layout of a chemical
// array with its progress line, the process-wide ring-system templates of
// the depiction (loaded from the installation's "depict_template.sdf"),
// and the placing of a 3D object's atoms on coordinate templates.
#ifndef VKB_CHEM_SHELL_DEPICT2D_H
#define VKB_CHEM_SHELL_DEPICT2D_H

struct RingsPattern;
struct S_OB_;
struct S_VAIIAY;
class Chemical;
class KivString;
template <class T> class GVector;

// Flags of chemical_make2D.
enum : long {
  M2D_ROTATE_ONLY = 1L << 22,     // keep the coordinates, only turn them
  M2D_KEEP_HYDROGENS = 1L << 27,  // mark the chemicals to keep hydrogens (else cleared)
};

// The ring-system templates of the depiction, shared by every shell of the
// process; empty until initRingTemplates found the template file.
extern GVector<RingsPattern> RingTemplates;

// Loads the templates from "depict_template.sdf" in s_vekhome, each scaled
// to the depiction bond length. The templates are loaded once per process:
// later calls do nothing once a load gave templates. A missing or
// unreadable file leaves the list as it was, without a message.
void initRingTemplates();

// Lays out the chemicals in 2D and turns each to the best fit of a window
// widthToHeight times as wide as high: all n of them, or with rows (1-based
// row numbers, in list order) only those rows; a row outside 1..n or
// without a chemical is skipped. flags: M2D_*. The progress line shows
// while l_info is on; an interrupt stops after the current chemical.
// Returns the number of chemicals processed.
int chemical_make2D(void** chemicals, int n, const S_VAIIAY* rows, double widthToHeight, long flags);

// Places the atoms of the object marked in selection slot 0 on the
// templates: each template (in list order) is matched again and again on
// the atoms not yet placed, the matched atoms taking its coordinates. A
// methyl carbon left on a placed tetrahedral centre is put opposite the
// centre's other three neighbours, the coordinates go back into the
// object and its hydrogens are re-placed. applied (may be null) gets the
// 1-based numbers of the templates applied, comma-separated. Returns the
// number of applications (0: the object is unchanged but redrawn).
int applyTemplates(S_OB_* object, const GVector<Chemical>& templates, long unused, KivString* applied);

#endif
