// The rows of the shell table SITES as text, read through the table's own
// column records, for the tests of the site scans.
#ifndef VKB_TESTS_ENGINE_SEQUENCE_ANALYSIS_PROSITE_SITESROWS_H
#define VKB_TESTS_ENGINE_SEQUENCE_ANALYSIS_PROSITE_SITESROWS_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace sitesrows {

inline S_VATB* sitesTable() {
  int type = 0;
  void* v = fnimnaValue("SITES", &type);
  return type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr;
}

// "TYPE|AC|DE|FROM|TO|SCORE" per row (the score with one decimal), after
// checking the table's shape: six columns of the right names and kinds,
// as many elements as rows, every row shown. {"none"} without a table.
inline std::vector<std::string> sitesRows() {
  const S_VATB* t = sitesTable();
  if (!t) return {"none"};
  const char* names[] = {"SITES.TYPE", "SITES.AC", "SITES.DE", "SITES.FROM", "SITES.TO", "SITES.SCORE"};
  const int kinds[] = {WD_SARRAYCONST, WD_SARRAYCONST, WD_SARRAYCONST, WD_IARRAYCONST, WD_IARRAYCONST,
                       WD_RARRAYCONST};
  EXPECT_EQ(t->nCol, 6);
  if (t->nCol != 6) return {"bad"};
  for (int k = 0; k < 6; k++) {
    EXPECT_STREQ(static_cast<const S_VAANY*>(t->tb[k])->name, names[k]);
    EXPECT_EQ(t->tbty[k], kinds[k]) << names[k];
  }
  const S_VASTAY* type = static_cast<const S_VASTAY*>(t->tb[0]);
  const S_VASTAY* ac = static_cast<const S_VASTAY*>(t->tb[1]);
  const S_VASTAY* de = static_cast<const S_VASTAY*>(t->tb[2]);
  const S_VAIIAY* from = static_cast<const S_VAIIAY*>(t->tb[3]);
  const S_VAIIAY* to = static_cast<const S_VAIIAY*>(t->tb[4]);
  const S_VADBAY* score = static_cast<const S_VADBAY*>(t->tb[5]);
  for (int size : {type->size, ac->size, de->size, from->size, to->size, score->size}) EXPECT_EQ(size, t->nRow);
  std::vector<std::string> rows;
  for (int i = 0; i < t->nRow; i++) {
    EXPECT_EQ(t->ms ? t->ms[i] : -1, 1) << i;
    char line[512];
    std::snprintf(line, sizeof line, "%s|%s|%s|%d|%d|%.1f", type->pt[i], ac->pt[i], de->pt[i], from->pt[i],
                  to->pt[i], score->pt[i]);
    rows.push_back(line);
  }
  return rows;
}

}  // namespace sitesrows

#endif
