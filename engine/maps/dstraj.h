// Playing a trajectory file on the current object (display trajectory):
// frames read one at a time, interpolated steps between them whose number
// follows the size of the change, optional Cartesian moves of backbone
// atoms, a view steered or centred on chosen atoms, a status line per
// frame and an image per displayed step. The small rules of the playback
// are declared here too, so that they can be checked one by one.
#ifndef VKB_ENGINE_MAPS_DSTRAJ_H
#define VKB_ENGINE_MAPS_DSTRAJ_H

#include <string>
#include <vector>

struct S_OB_;
struct S_AT_;

// display trajectory ... (the words after the noun): 1 when the playback
// ends normally or is stopped by the user, 0 after an error.
int vkDsTrajectory();

// The usage text.
extern const char kDsTrajSyntax[];

// First and last frame (1-based) of F frames from the integers given
// (absent: kDsTrajNone), with the warnings [277]-[279] and the whole-play
// information line. The direction: +1 when first <= last, else -1.
const int kDsTrajNone = -2147483647 - 1;
int dsTrajRange(int frames, int* first, int* last);

// The frame after frame (0: the playback stops) with the key typed there
// (0: none): s toggles stepwise mode, r reverses the direction, q stops;
// it stops at the last frame and at either end of the file.
int dsTrajNext(int frame, int last, int frames, int key, int* direction, bool* stepwise);

// The interpolation weights w[0..n-1]: linear k / (k + 1), smooth
// (1 - cos(k pi / n)) / (1 - cos((k + 1) pi / n)).
std::vector<double> dsTrajWeights(int n, bool smooth);

// Steps of one transition from the summed squared change of nvar values:
// x = rms x nMax; nMin when x < nMin, x when x <= nMax, else nMax (integer
// parts).
int dsTrajSteps(double sum, int nvar, double nMin, double nMax);

// The previous value of a torsion re-expressed next to the new one, so that
// the interpolation takes the short way: now + drem(previous - now, P), P
// being 2 pi / symmetry for a symmetry order above 1, else 2 pi.
double dsTrajWrap(double previous, double now, int symmetry);

// Whether a variable of that name counts towards the step number: those of
// the virtual atoms do not, named "vt..." or, with their kind letter,
// "?vt..." (tvt3, avt3, bvt3).
bool dsTrajCounts(const char* name);

// The status line of a frame: "%4d (%2d) ey%9.2f", then "; %s%9.2f" per
// active term (values above 99999.99 shown as such), cut to width - 3.
std::string dsTrajStatus(int frame, int steps, double energy, int width);

// The root of the image files: the given one (null: the trajectory's base
// name), placed in s_tempDir when it names no directory.
std::string dsTrajImageRoot(const char* given, const char* trajectory);
// root_%06d + the format's extension (.png, .gif, .rgb, .tga) of a format
// keyword code.
std::string dsTrajImageName(const std::string& root, int counter, int format);

// Backbone atoms of the Cartesian moves: "n", "c", "p", names beginning
// with "ca", "c5'" and "c5*".
bool dsTrajBackbone(const char* name);
// The backbone atoms of ob from the first backbone atom with a free
// variable to the last one, in atom order.
std::vector<S_AT_*> dsTrajLoop(S_OB_* ob);

// Tests see every displayed step: the frame and the step (1-based) after
// the atoms were placed. Null stops.
void setDsTrajStepObserver(void (*observer)(int frame, int step));

#endif
