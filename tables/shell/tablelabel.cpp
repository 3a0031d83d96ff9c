// Row labels of a table: the set label form whose argument is a table.
// The label is one byte in each row's extras; rows come from index= (one
// row or an array of rows, 1-based) or from the table word's selection.
// Row numbers come from pages and scripts: those outside the table are
// skipped.
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/tablecmds.h"
#include "tables/shell/vektable.h"

namespace tablelabel {

void labelRow(S_VATB* t, long long row, unsigned char label) {
  if (row < 1 || row > t->nRow) return;
  static_cast<S_ROW_EX*>(t->rowex)[row - 1].label = label;
}

}  // namespace tablelabel

int vkSetLabelTable(S_VATB* t, unsigned int rowMask) {
  using namespace tablelabel;
  S_CMWD* index = geopar(cm_index, WD_INTCONST);
  if (!index) index = geopar(cm_index, WD_IARRAYCONST);
  const unsigned char label = static_cast<unsigned char>(gecmii(0));
  if (!t || t->nRow <= 0) return 1;
  VekTable table(t);
  if (!table.allocRowex() || !t->rowex) return 1;
  if (index && index->type == WD_INTCONST) {
    labelRow(t, index->code, label);
  } else if (index && index->value) {
    const S_VAIIAY* rows = static_cast<const S_VAIIAY*>(index->value);
    for (int i = 0; rows->pt && i < rows->size; i++) labelRow(t, rows->pt[i], label);
  } else if (!index) {
    for (int i = 0; t->ms && i < t->nRow; i++)
      if (static_cast<unsigned int>(t->ms[i]) & rowMask) labelRow(t, i + 1, label);
  }
  return 1;
}
