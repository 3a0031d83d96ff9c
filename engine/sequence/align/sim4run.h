// The outside spliced aligner sim4: FASTA files of sequences for it, its
// run without a shell (argument vector, output through a pipe, interrupt
// flag and time limit), and the cDNA-to-genomic score made from its
// segment lines.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SIM4RUN_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SIM4RUN_H

#include <cstdio>  // for FILE
#include <string>
#include <vector>

struct S_VASE;

// Where the users are told to get the program.
#define SIM4_SOURCE "the Debian package sim4"

// Writes ">name\n" and the residues in lines of 60 characters (the last
// line holds the rest, possibly nothing) to path, opened with efopen. 1, or
// 0 when the file cannot be opened or written.
int wrsefasta(const S_VASE* sequence, const char* path);
// The same text to an open stream; 1, or 0 after a write error.
int writeFastaTo(const S_VASE* sequence, FILE* f);

// One temporary FASTA file: a fresh name ending in ".seq" in the shell's
// temporary directory (mkstemps, mode 0600), removed with the object.
struct Sim4File {
  std::string path;
  Sim4File() = default;
  Sim4File(const Sim4File&) = delete;
  Sim4File& operator=(const Sim4File&) = delete;
  ~Sim4File() { remove(); }
  // Writes the sequence into a new file (removing the one held before);
  // false when no file could be made or written.
  bool write(const S_VASE* sequence);
  void remove();
};

// Outcomes of one run.
enum {
  SIM4_RAN = 1,          // the program ended with status 0 or 1
  SIM4_FAILED = 0,       // no pipe or child, exec failure, status above 1, time limit
  SIM4_INTERRUPTED = -1, // the shell's interrupt flag stopped it
  SIM4_REFUSED = -2      // page input starts no program (reported)
};
// The longest a run may take, in seconds.
const int kSim4TimeLimit = 300;

// Runs argv[0] (found on PATH) with the arguments of argv (null
// terminated) without a shell: standard input from /dev/null, standard
// error discarded, no other descriptor inherited; its whole output into
// *output. The child is killed and reaped when the interrupt flag is set
// or after limitSeconds. One of SIM4_RAN, SIM4_FAILED, SIM4_INTERRUPTED.
int runProgram(const char* const* argv, int limitSeconds, std::string* output);
// "sim4 first second A=2" through runProgram after the page gate.
// SIM4_REFUSED for page input.
int runSim4(const char* first, const char* second, std::string* output);
// The program's output as lines without their line ends.
std::vector<std::string> sim4Lines(const std::string& text);

// The alignment score of seq1 with seq2 from sim4's segment lines, the
// shorter one's file first: identity fraction, aligned length, segments -
// 1, identity over the shorter length, start and end in seq1, start and
// end in seq2. 0 for an empty sequence (without running) and after the
// "[2117]" message when the program fails; 1 otherwise, zeros when it
// found nothing.
int score_sim4(const S_VASE* seq1, const S_VASE* seq2, double result[8]);

#endif
