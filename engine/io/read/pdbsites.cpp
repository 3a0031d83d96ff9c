// SITE lines of the PDB reader: site records with their residue texts and
// descriptions, the residues they resolve to while atoms are read, and the
// sequence features they leave on the molecules of the object.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/read/pdbread.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/restype.h"
#include "engine/sequence/align/featurekeys.h"  // trSwissTo1
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"

namespace {


// Removes the first occurrence of the phrase; without one the text stays as it is.
void eraseFirst(std::string* s, const char* phrase) {
  size_t at = s->find(phrase);
  if (at != std::string::npos) s->erase(at, std::strlen(phrase));
}

// The sentence (text between full stops) of the paragraph holding name.
std::string sentenceWith(const std::string& p, const std::string& name) {
  size_t at = p.find(name);
  if (at == std::string::npos) return p;
  // Any full stop counts as a sentence end, also one inside a number. In "a. site ac1 binds zn. b"
  // the name ac1 yields "site ac1 binds zn", without the stop or the leading blank.
  size_t a = p.rfind('.', at);
  a = a == std::string::npos ? 0 : a + 1;
  size_t b = p.find('.', at);
  std::string s = p.substr(a, b == std::string::npos ? std::string::npos : b - a);
  size_t lead = s.find_first_not_of(' ');
  return lead == std::string::npos ? "" : s.substr(lead);
}

// The description of a site made by a SITE line, from the saved remark
// paragraphs that name it; the last one wins.
std::string fromParagraphs(const S_PDBRD& r, const std::string& name) {
  // The order matters, as the phrases are erased one after another: longer ones come before the
  // shorter ones they contain. If " below" went first, " records below" would no longer match and
  // would leave a remnant.
  static const char* const phrases[] = {
      " as specified on the *site* records below", " is specified in the *site* record below",
      " are listed in the *site* records below", " is specified on a *site* record below",
      ", is presented on *site* records below", " are presented on *site* records below",
      " presented on the *site* record below", ", presented on *site* records below,",
      " (presented on *site* records below)", " listed on the *site* records below",
      " presented on *site* records below", " indicated in *site* records below", " presented on *site* records",
      " on the *site* record below", " in *site* records below", "in *site* records below,",
      " on *site* records below", " below presents", " records below", " below"};
  std::string found;
  for (const std::string& p : r.paragraphs) {
    if (p.find(name) == std::string::npos) continue;
    std::string d;
    if (p.find("*site*") != std::string::npos) {
      d = sentenceWith(p, name);
      for (const char* ph : phrases) eraseFirst(&d, ph);
    } else if (p.find("sites *") != std::string::npos || p.find("*" + name + "*") != std::string::npos) {
      d = sentenceWith(p, name);
    } else {
      d = p;
    }
    found = d + " (pdbrem)";
    if (settingOn("l_info")) wrou(" Info> remarks for site '%s' added from pdb: '%s'\n", name.c_str(), found.c_str());
  }
  return found;
}

// Returns the first site of that name or null. The pointer leads into the vector and is invalid
// once a site is added.
S_PDBRD::Site* namedSite(S_PDBRD& r, const std::string& name) {
  for (S_PDBRD::Site& s : r.sites)
    if (s.name == name) return &s;
  return nullptr;
}

void badSite(const S_PDBRD& r, int i) {
  if (r.warn) wrwarn("bad SITE record in line %d of file %s\n", i + 1, r.source);
}

// A new feature at the molecule's list end.
S_SWFT* newFeature(S_ML* ml, const S_PDBRD::Site& s, int position) {
  S_SWFT* f = NEW0(S_SWFT);
  if (!f) return nullptr;
  // A modified residue whose description mentions "glycosyl" is filed as CARBOHYD. The key is cut
  // to eight characters, which that word fills exactly.
  bool carbohyd = s.name == "MOD_RES" && s.description.find("glycosyl") != std::string::npos;
  std::snprintf(f->key, sizeof f->key, "%.8s", carbohyd ? "CARBOHYD" : s.name.c_str());
  int cls = 8;
  f->kind = trSwissTo1(f->key, &cls, 0);
  f->ftclass = static_cast<unsigned char>(cls & 15);
  f->from = f->to = position;
  f->labelOffset[0] = SITE_OFFSET_ANEW;
  f->de = msncpy(s.description.c_str(), -1);
  // Walking the address of each link treats an empty list like any other: the feature goes
  // wherever the null link is found.
  S_SWFT** tail = &ml->sites;
  while (*tail) tail = &(*tail)->next;
  *tail = f;
  return f;
}

// One more position of a non-"MOD_RES" site into its last feature.
S_SWFT* extendFeature(S_ML* ml, const S_PDBRD::Site& s, S_SWFT* f, int p) {
  // Positions must arrive in ascending order. Adjacent ones widen a range: 5, 6, 7 become 5 to 7.
  // Scattered ones are stored as up to four points: 5, 9, 12, 15 fill from, to, pos3 and pos4, and
  // a further 20 marks this feature as continued and opens a new one.
  switch (sitePoints(f)) {
    case 0:
      if (p == f->to + 1) f->to = p;
      else if (p == f->to) {
      } else if (f->to <= f->from + 1) {
        f->to = p;
        setSitePoints(f, 2);
      } else {
        // A run of three or more cannot be turned into points without losing its middle, so 10
        // after 5 to 7 starts another feature.
        f->flags |= SITE_CONTINUED;
        return newFeature(ml, s, p);
      }
      return f;
    case 1:
      f->to = p;
      setSitePoints(f, 2);
      return f;
    case 2:
      f->pos3 = p;
      setSitePoints(f, 3);
      return f;
    case 3:
      f->pos4 = p;
      setSitePoints(f, 4);
      return f;
    default:
      f->flags |= SITE_CONTINUED;
      return newFeature(ml, s, p);
  }
}

// Prints each site with its residue texts, then one line per slot; "***" marks a slot for which no
// residue was found.
void listSites(const S_PDBRD& r) {
  int k = 1;
  for (const S_PDBRD::Site& s : r.sites) {
    std::string texts;
    for (const std::string& t : s.residues) texts += t;
    wrou(" %3d %-3s %s %s\n", k++, s.name.c_str(), texts.c_str(), s.description.c_str());
    for (size_t j = 0; j < s.resolved.size(); j++) {
      wrou(" %3d %3d ", k - 1, static_cast<int>(j + 1));
      if (s.resolved[j]) wrou("%s\n", rest(s.resolved[j]));
      else wrou("***\n");
    }
  }
}

}  // namespace

// The returned reference holds only until the next site is added. Setting sitesChanged makes
// pdbResolveSites rebuild its index.
S_PDBRD::Site& pdbNewSite(S_PDBRD& r, const std::string& name, const std::string& description) {
  r.sitesChanged = true;
  r.sites.push_back(S_PDBRD::Site{name, description, {}, {}});
  return r.sites.back();
}

// A SITE record carries up to four residues, and its sequence number tells which slots they fill:
// number 2 starts at slot 4, counted from 0. The first record of a site sizes the lists and later
// ones fill them in.
void pdbSiteLine(S_PDBRD& r, int i) {
  r.sitesChanged = true;
  const char* l = r.lines[i];
  if (std::strlen(l) < 28) return badSite(r, i);
  char* end = nullptr;
  std::string countText = pdbText(l, 16, 17), seqText = pdbText(l, 8, 10);
  long count = std::strtol(countText.c_str(), &end, 10);
  if (end == countText.c_str() || count < 1) return badSite(r, i);
  // With a count of 6, number 2 starts at 4 and passes, while number 3 would start at 8 and is
  // rejected.
  long seq = std::strtol(seqText.c_str(), &end, 10);
  // A sequence number 0 would place residues before the record's first.
  if (end == seqText.c_str() || seq < 1 || 4 * seq - 4 > count) return badSite(r, i);
  std::string name;
  for (char c : pdbText(l, 12, 14))
    if (c != ' ') name += c;
  long start = 4 * seq - 4;
  bool first = seq < 2;
  // A continuation must follow a record of the same site. Otherwise it opens a site itself but
  // keeps its start, so the slots before it stay blank.
  if (!first && (r.currentSite < 0 || r.sites[r.currentSite].name != name)) {
    if (r.warn)
      wrwarn("[3104] bad continuation SITE record in line %d of file %s. Will be uploaded as a separate SITE\n",
             i + 1, r.source);
    first = true;
  }
  if (first) {
    // An existing site of this name keeps its description, but its residue lists are reset to the
    // new count.
    S_PDBRD::Site* s = namedSite(r, name);
    if (!s) s = &pdbNewSite(r, name, fromParagraphs(r, name));
    s->residues.assign(count, std::string(10, ' '));
    s->resolved.assign(count, nullptr);
    // An index is stored instead of a pointer because adding sites can move the vector's elements.
    r.currentSite = static_cast<int>(s - r.sites.data());
  }
  S_PDBRD::Site& s = r.sites[r.currentSite];
  long total = static_cast<long>(s.residues.size());
  if (start >= total) return;
  // The last record may be partly filled: of 6 residues, the second record holds 2 and needs 2 *
  // 11 + 17 = 39 characters, the end column of its second residue.
  long here = std::min(total - start, 4L);
  if (static_cast<long>(std::strlen(l)) < here * 11 + 17) {
    wrer("[3105] SITE record too short in line %d of file %s", i + 1, r.source);
    return;
  }
  for (long k = 0; k < here; k++) {
    std::string t = pdbText(l, 19 + 11 * static_cast<int>(k), 28 + 11 * static_cast<int>(k));
    // Texts are padded to ten characters because the index accepts no other length and the
    // comparison reads exactly ten.
    t.resize(10, ' ');
    s.residues[start + k] = t;
  }
}

namespace {

// A hash of a residue identity of ten characters.
uint64_t identityKey(const char* id) {
  uint64_t a = 0;
  uint16_t b = 0;
  // The ten characters are read as eight plus two bytes; memcpy avoids any alignment demand on id.
  // Different identities may share a key, so a match has to be confirmed on the text.
  std::memcpy(&a, id, sizeof a);
  std::memcpy(&b, id + 8, sizeof b);
  return (a ^ (static_cast<uint64_t>(b) << 48 | b)) * 0x9E3779B97F4A7C15ULL;
}

}  // namespace

void pdbResolveSites(S_PDBRD& r, S_RE* re, const char* line) {
  if (r.sites.empty()) return;
  // The index is rebuilt only after sites have changed, so repeated calls for further residues
  // cost one lookup each.
  if (r.sitesChanged) {
    r.siteIndex.clear();
    for (size_t i = 0; i < r.sites.size(); i++)
      for (size_t j = 0; j < r.sites[i].residues.size(); j++)
        if (r.sites[i].residues[j].size() == 10)
          r.siteIndex[identityKey(r.sites[i].residues[j].data())].push_back({static_cast<int>(i), static_cast<int>(j)});
    r.sitesChanged = false;
  }
  char id[10];
  int k = 0;
  // The identity starts at column 18, so the line needs at least 17 characters. A shorter rest is
  // padded with blanks to match the stored texts.
  for (; k < 10 && line[17 + k]; k++) id[k] = line[17 + k];
  for (; k < 10; k++) id[k] = ' ';
  auto found = r.siteIndex.find(identityKey(id));
  if (found == r.siteIndex.end()) return;
  // One residue can belong to several sites, and each gets the pointer. A later residue with the
  // same identity replaces an earlier one.
  for (const auto& e : found->second) {
    S_PDBRD::Site& s = r.sites[static_cast<size_t>(e.first)];
    if (!std::memcmp(s.residues[static_cast<size_t>(e.second)].data(), id, 10)) s.resolved[static_cast<size_t>(e.second)] = re;
  }
}

// Compares the same ten columns as the site index, but searches the MOD_RES sites directly and
// needs no resolved residues.
bool pdbModifiedSite(const S_PDBRD& r, const char* line) {
  std::string id = pdbText(line, 18, 27);
  id.resize(10, ' ');
  for (const S_PDBRD::Site& s : r.sites)
    if (s.name == "MOD_RES")
      for (const std::string& t : s.residues)
        if (t == id) return true;
  return false;
}

void pdbSitesToFeatures(S_PDBRD& r) {
  if (r.sites.empty()) return;
  if (r.bug) listSites(r);
  // The amino acids of the molecule last asked for, in order, gathered
  // once: the sites of a chain walk this short row instead of the residues.
  const S_ML* aminoOf = nullptr;
  std::vector<const S_RE*> amino;
  for (const S_PDBRD::Site& s : r.sites) {
    S_ML* ml = nullptr;
    bool several = false;
    std::vector<S_RE*> kept;
    for (S_RE* re : s.resolved) {
      if (!re || pdbClass(re) != PDB_AMINO) continue;
      if (ml && re->ml != ml) several = true;
      ml = re->ml;
      kept.push_back(re);
    }
    // A site spread over several molecules is dropped whole, as a feature belongs to one molecule.
    // The test for an empty list must come before ml is used, since ml is null then.
    if (several || kept.empty() || ml->ob != r.ob) continue;
    if (aminoOf != ml) {
      amino.clear();
      for (const S_RE* re = ml->firstRes; re; re = re->next)
        if (pdbClass(re) == PDB_AMINO) amino.push_back(re);
      aminoOf = ml;
    }
    std::vector<int> positions;
    // A position is the 1-based rank among the amino acids, not the residue number: in ALA, water,
    // GLY the GLY is 2. Walking the row in order yields the ascending positions that extendFeature
    // needs.
    for (size_t k = 0; k < amino.size(); k++)
      if (std::find(kept.begin(), kept.end(), amino[k]) != kept.end()) positions.push_back(static_cast<int>(k) + 1);
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    S_SWFT* last = nullptr;
    for (int p : positions) {
      // Each modified residue gets its own feature, while positions of other sites are gathered
      // into as few as extendFeature allows.
      if (s.name == "MOD_RES" || !last) last = newFeature(ml, s, p);
      else last = extendFeature(ml, s, last, p);
      // A failed allocation ends the work for the remaining sites too; features already linked
      // stay on their molecules.
      if (!last) return;
    }
  }
}
