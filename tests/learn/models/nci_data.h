// The nine NCI descriptors of rdkit-data's first_200.props.sdf as a dense
// vector set (z-scored, or as read), with the Lipinski class (+1 for a
// violation) and CLOGP, for the kernel-machine and regression tests.
#ifndef VKB_TESTS_LEARN_MODELS_NCI_DATA_H
#define VKB_TESTS_LEARN_MODELS_NCI_DATA_H

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/values/kivctools.h"  // iirnnu_
#include "engine/util/random.h"      // seedRandom
#include "learn/data/vectorset.h"
#include "learn/models/labelset.h"

namespace nci_data {

const char* const kPath = "/usr/share/RDKit/Data/NCI/first_200.props.sdf";
const char* const kColumns[9] = {"AMW",      "NUM_HACCEPTORS",         "NUM_HDONORS",
                                 "NUM_HETEROATOMS", "NUM_LIPINSKIHACCEPTORS", "NUM_LIPINSKIHDONORS",
                                 "NUM_RINGS", "NUM_ROTATABLEBONDS",    "NUM_ROTATABLEBONDS_O"};

struct Data {
  std::vector<std::vector<double> > x;
  std::vector<int> y;
  std::vector<double> z;
  bool ok = false;
};

// scaled: each column z-scored; otherwise the values as the file has them.
inline Data load(bool scaled = true) {
  Data d;
  std::ifstream in(kPath);
  if (!in) return d;
  std::map<std::string, std::string> rec;
  std::string line, name;
  while (std::getline(in, line)) {
    if (line.compare(0, 4, "$$$$") == 0) {
      std::vector<double> row;
      for (const char* c : kColumns) row.push_back(std::atof(rec[c].c_str()));
      d.x.push_back(row);
      d.y.push_back(std::atoi(rec["LIPINSKI_VIOLATIONS"].c_str()) > 0 ? 1 : -1);
      d.z.push_back(std::atof(rec["CLOGP"].c_str()));
      rec.clear();
      name.clear();
    } else if (!line.empty() && line[0] == '>') {
      size_t a = line.find('<'), b = line.find('>', a);
      name = line.substr(a + 1, b - a - 1);
    } else if (!name.empty()) {
      rec[name] = line;
      name.clear();
    }
  }
  size_t n = d.x.size();
  for (int c = 0; c < 9 && n > 0 && scaled; ++c) {
    double m = 0, v = 0;
    for (size_t i = 0; i < n; ++i) m += d.x[i][c];
    m /= n;
    for (size_t i = 0; i < n; ++i) v += (d.x[i][c] - m) * (d.x[i][c] - m);
    double sd = std::sqrt(v / n);
    for (size_t i = 0; i < n; ++i) d.x[i][c] = (d.x[i][c] - m) / sd;
  }
  d.ok = n == 200;
  return d;
}

inline VectorSet* vectors(const std::vector<std::vector<double> >& x) {
  CArrayPatternSet<NumVector<double> >* s = new CArrayPatternSet<NumVector<double> >(static_cast<int>(x.size()));
  for (size_t i = 0; i < x.size(); ++i) {
    NumVector<double> v(static_cast<int>(x[i].size()));
    for (size_t k = 0; k < x[i].size(); ++k) v.r(static_cast<int>(k)) = x[i][k];
    s->refVector(static_cast<int>(i)) = v;
  }
  return s;
}

inline SVM::ClassifierLabelSet* classes(const std::vector<int>& y) {
  SVM::ClassifierLabelSet* l = new SVM::ClassifierLabelSet(static_cast<int>(y.size()));
  NumVector<int> o(static_cast<int>(y.size()));
  for (size_t i = 0; i < y.size(); ++i) o.r(static_cast<int>(i)) = y[i];
  l->observed = o;
  return l;
}

inline SVM::RegressionLabelSet* responses(const std::vector<double>& z) {
  SVM::RegressionLabelSet* l = new SVM::RegressionLabelSet(static_cast<int>(z.size()));
  NumVector<double> o(static_cast<int>(z.size()));
  for (size_t i = 0; i < z.size(); ++i) o.r(static_cast<int>(i)) = z[i];
  l->observed = o;
  return l;
}

// The learn command shuffles its cross-validation folds with the process's
// 48-bit generator, which the base layer seeds from the clock at its first
// draw. Left so, a test fits on other folds in every run, and the kernel
// classifier's search for C may climb to a bound where one fit takes a
// hundred thousand solver steps: the cost of the test would be a draw. The
// clock seeding is spent first (it comes once per process) and the
// generator then set from a fixed seed, for the engine's draws too, so the
// folds are the same in every run and after any other test.
inline void repeatableFolds() {
  iirnnu_(0, 0);
  seedRandom(20261231);
}

}  // namespace nci_data

#endif
