// A stand-in for the display's element colours in the project-file test
// program: atkr gives what the test sets for an atom name, else palette
// index 0 (as the engine's least form does), so that pictures drawn
// without the display can show bonds whose halves differ in colour.
#ifndef VKB_TESTS_ENGINE_PROJECTFILE_FAKECOLOUR_H
#define VKB_TESTS_ENGINE_PROJECTFILE_FAKECOLOUR_H

namespace fakecolour {

// Atoms whose name begins with letter get palette index; 0 clears it.
void set(char letter, int index);
void clear();

}  // namespace fakecolour

#endif
