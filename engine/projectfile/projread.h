// Reading a whole project (or a selection of its records) into the shell:
// the choice of the source, the lock of the file, the settings records
// first, every other record in directory order, the stored view, the
// comments and the start-up scripts; the view restore, lazy loading, the
// unlocking of a protected project and the closing of the current one.
#ifndef VKB_ENGINE_PROJECTFILE_PROJREAD_H
#define VKB_ENGINE_PROJECTFILE_PROJREAD_H

#include <string>
#include <vector>

// Read flags of rdBinaryAll.
enum : unsigned long long {
  RA_NAME_GIVEN = 1ULL << 2,
  RA_VIEW_ALWAYS = 1ULL << 9,
  RA_LAZY = 1ULL << 49,
  RA_NO_VIEW = 1ULL << 57,
  RA_LOAD_WHOLE = 1ULL << 60,
  RA_STOP_ON_FAILURE = 1ULL << 61
};

// Reads a project: 1, or 0 after a message. With handOver the memory
// buffer the container read from goes to the caller (who frees it) with
// its size.
int rdBinaryAll(const char* name, unsigned long long flags, char** handOver, long long* size);
// Applies the stored view, or fits the view to what is shown when none is
// stored, then the background colour, the display lists, the skin and the
// display bits; VKB_REDRAW_FLAG (bit 51) redraws. 0 when graphics are not
// started or no view is stored, else 1.
enum : unsigned long long { VKB_REDRAW_FLAG = 1ULL << 51 };
int vkRestoreView(unsigned long long flags);
// The atoms' display bits carried up to every object's residues, molecules
// and object, selected or not; whether any atom shows the skin (which is
// then rebuilt). After a project read and a slide's display.
void ascendDisplayBitsAll();
bool anyAtomShowsSkin();
// Lazy loading of slide objects from the last project read.
void lazyLoadObjects(const std::vector<std::string>& load, const std::vector<std::string>& keep);
const std::vector<std::string>& lazyLoadedObjects();
// The name of the last project read.
const std::string& lastBinaryFile();

// Asks the desktop window to choose among choices separated by ";;"
// (request "askchoice" with the question, ";;" and the choices) and
// returns the index it left in the shell's answer cell; without a window
// the cell's value as it stands.
int vkMultiConfirm(const char* question, const char* choices);

int unlockAllFiles();
// clear project / clear key.
int vkClearProject();
int vkUnlockVKBFile();

// The project file named by the command's last string argument (default
// "vek.vkb"), with ".vkb" added to a name without extension that is not an
// existing file.
std::string projectFileArgument();

#endif
