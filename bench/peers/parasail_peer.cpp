// The peer of the console alignment benchmark as its users build and run
// it: a program of its own over parasail, linked with nothing of ours.
// "FASTA MATRIX" aligns the file's entries two by two (each entry one
// header line and one residue line) with the striped 16-bit semi-global
// traceback kernel, open 11 and extend 1, takes each alignment's CIGAR and
// prints its score and length. The exit status is 0 only when every pair
// was aligned.
#include <parasail.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FASTA MATRIX\n", argv[0]);
    return 2;
  }
  parasail_matrix_t* matrix = parasail_matrix_from_file(argv[2]);
  std::ifstream in(argv[1]);
  if (!matrix || !in) return 1;
  std::string name, a, b;
  int pairs = 0;
  while (std::getline(in, name) && std::getline(in, a) && std::getline(in, name) && std::getline(in, b)) {
    const int la = static_cast<int>(a.size()), lb = static_cast<int>(b.size());
    parasail_result_t* r = parasail_sg_trace_striped_16(a.c_str(), la, b.c_str(), lb, 11, 1, matrix);
    if (!r) return 1;
    parasail_cigar_t* c = parasail_result_get_cigar(r, a.c_str(), la, b.c_str(), lb, matrix);
    if (!c) return 1;
    std::printf("%d %d\n", parasail_result_get_score(r), c->len);
    parasail_cigar_free(c);
    parasail_result_free(r);
    pairs++;
  }
  parasail_matrix_free(matrix);
  return pairs > 0 ? 0 : 1;
}
