// Reading trajectory files (".trj", magic 98765, big-endian; the layout the
// writer in engine/projectfile/trajectory.cpp gives them): the header
// through a plain descriptor, the variable map against the current object,
// and frames one at a time. read trajectory, load frame, display
// trajectory and the append check share it and each reports its own
// messages from the status these give.
#ifndef VKB_ENGINE_MAPS_TRAJFILE_H
#define VKB_ENGINE_MAPS_TRAJFILE_H

#include <cstdint>
#include <string>
#include <vector>

struct S_OB_;

// An open trajectory and what its header said.
struct TrajIn {
  int fd = -1;
  std::string path;                 // the file, for the messages
  int atoms = 0;                    // the header's atom count as stored
  long long size = 0;               // bytes of the file
  long long at = 0;                 // bytes read so far
  bool ok = true;                   // false once a read ended early or an item was damaged
  bool statFailed = false;          // trajOpen opened the file but could not take its size
  bool refused = false;             // trajOpen's page gate refused the file (its message given)
  bool texts = false;               // the header carried a conditions block
  std::string terms;                // its energy-term list
  std::vector<std::string> items;   // its settings lines
  int nvar = 0;                     // values per frame
  int nterms = 0;                   // term values per frame (the active terms, 0 without texts)
  long long start = 0;              // where the frames begin
  long long frameSize = 0;          // 8 x (1 + nterms + nvar)
  int frames = 0;                   // whole frames
  bool partial = false;             // bytes after the last whole frame
};

// trajHeader's results besides 1 (read) and 0 (the file ended or is damaged).
enum { TRAJ_BAD_MAGIC = -1, TRAJ_BAD_ATOMS = -2, TRAJ_BAD_TERMS = -3 };
// trajSkipMap's and trajFreeFromMap's result when the map's bits pass nvar
// or the atoms run out first.
enum { TRAJ_BAD_MAP = -4 };

// Opens path for reading (the page gate applied: a page reads only its own
// files) and takes its size. 1, or 0 with errno set (no message but the
// gate's; refused or statFailed say why): the caller words the failure.
int trajOpen(TrajIn& t, const char* path);
// Closes the descriptor; nothing when none is open.
void trajClose(TrajIn& t);
// The magic, the atom count against count (minus count with a conditions
// block, whose term list checkTrajectoryTerms makes the active terms), the
// settings items and nvar. 1, 0, TRAJ_BAD_MAGIC, TRAJ_BAD_ATOMS or
// TRAJ_BAD_TERMS (its message already given).
int trajHeader(TrajIn& t, int count);
// read trajectory's and display trajectory's map walk: every atom of ob
// loses the free flag of its three variables; those the map names become
// free. Sets the object's free-variable count to nvar. 1, 0 (read) or
// TRAJ_BAD_MAP; the flags stay as changed on failure.
int trajFreeFromMap(TrajIn& t, S_OB_* ob);
// load frame's map: words read until their bits add up to nvar. 1, 0
// (read) or TRAJ_BAD_MAP when they pass it.
int trajSkipMap(TrajIn& t);
// One int32 of the file (a map word for a walk of the caller's own). 1, or
// 0 when the file ends.
int trajWord(TrajIn& t, int32_t* w);
// After the map: start, frameSize, frames and partial.
void trajCount(TrajIn& t);
// Positions the descriptor at frame k (1-based, k in 1..frames), clearing
// an early end met before. 1 or 0.
int trajSeek(TrajIn& t, int k);
// Reads the frame at the position: the energy, nterms term values and nvar
// variable values. 1, or 0 when the file ends inside it.
int trajFrame(TrajIn& t, double* energy, std::vector<double>* terms, std::vector<double>* values);
// The frameSize bytes of the frame at the position, as stored. 1, or 0
// when the file ends inside it.
int trajFrameBytes(TrajIn& t, char* to);
// The term values of a frame put into the active terms in term-table
// order (inactive terms get 0).
void trajSetTerms(const std::vector<double>& terms);
// The frame's values put into ob's free variables, per atom in atom order
// in the writer's order: bond length, bond angle, torsion, each when free.
void trajSetValues(S_OB_* ob, const std::vector<double>& values);
// The frame's values as the free variables' current values, in the same
// order (what trajSetValues would overwrite).
std::vector<double> trajGetValues(const S_OB_* ob);

#endif
