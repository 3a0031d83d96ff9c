// The comparison peer's total solvent-accessible area (Debian freesasa,
// Shrake-Rupley, through tools/forcefield/peer_sasa.py) of a PDB file whose
// occupancy columns hold the radii, with the given test points per atom.
#ifndef VKB_TESTS_ENGINE_FORCEFIELD_SURFACE_PEERSASA_H
#define VKB_TESTS_ENGINE_FORCEFIELD_SURFACE_PEERSASA_H

#include <cstdio>
#include <string>

#include "tests/sourcedir.h"

namespace peersasa {

// The total, or -1 with the peer's output in *said.
inline double total(const std::string& path, int points, std::string* said) {
  const std::string command = "/usr/bin/python3 '" + testsource::sourceDir() + "/tools/forcefield/peer_sasa.py' '" +
                              path + "' " + std::to_string(points) + " 1.4 --radius-from-occupancy 2>&1";
  double peer = -1;
  said->clear();
  FILE* p = popen(command.c_str(), "r");
  if (!p) return peer;
  char line[512];
  while (std::fgets(line, sizeof line, p)) *said += line, std::sscanf(line, "total %lf", &peer);
  pclose(p);
  return peer;
}

}  // namespace peersasa

#endif
