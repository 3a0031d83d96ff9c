// Gives back the argument words of a prototype that matched but whose
// further condition failed, so that a handler can try its later
// prototypes on the same call.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_FNPEEK_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_FNPEEK_H

#include "engine/shell/interp/vkwords.h"

class FnArgsMark {
public:
  explicit FnArgsMark(S_CMWD* fw) : fw_(fw), first_(fw ? fw->next : nullptr) {}
  // A match unlinks "(" ... ")" from the function word; relink them.
  void restore() {
    if (!fw_ || !first_) return;
    S_CMWD* after = fw_->next;
    if (after == first_) return;
    S_CMWD* c = first_;
    while (c && c->next != after) c = c->next;
    if (!c) return;
    fw_->next = first_;
    if (after) after->prev = c;
  }

private:
  S_CMWD* fw_;
  S_CMWD* first_;
};

#endif
