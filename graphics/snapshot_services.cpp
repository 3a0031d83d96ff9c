// Least forms for the snapshot (see the header); each is marked with the
// owner that replaces it.
#include "graphics/snapshot_services.h"

#include <cstring>  // for strncmp

#include "engine/objects/objtree.h"
#include "engine/shell/vkshell.h"

namespace snapshot_services {


bool sameName(const S_SWFT* a, const S_SWFT* b) { return std::strncmp(a->key, b->key, sizeof a->key) == 0; }

}  // namespace snapshot_services

// Replaced when the sequence sites land.
S_SWFT* siteNext(S_SWFT* site) {
  if (!site) return nullptr;
  S_SWFT* s = site;
  while (s->next && (s->flags & SITE_CONTINUED) && snapshot_services::sameName(s, s->next))
    s = s->next;
  return s->next;
}
