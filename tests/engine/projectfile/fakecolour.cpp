// The element-colour stand-in: a strong atkr that replaces the engine's
// weak least form in the project-file test program.
#include "tests/engine/projectfile/fakecolour.h"

#include "engine/objects/model/objtree.h"
#include "engine/projectfile/display_services.h"

namespace fakecolour {
namespace {
int byLetter[256] = {0};
}  // namespace

void set(char letter, int index) { byLetter[static_cast<unsigned char>(letter)] = index; }
void clear() {
  for (int& i : byLetter) i = 0;
}
int colourOf(const S_AT_* atom) { return atom ? byLetter[static_cast<unsigned char>(atom->name[0])] : 0; }

}  // namespace fakecolour

int atkr(const S_AT_* atom) { return fakecolour::colourOf(atom); }
