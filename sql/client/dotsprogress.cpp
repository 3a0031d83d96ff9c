// The dotted progress line on the engine's rdots.
#include "sql/client/dotsprogress.h"

#include "base/values/kivstring.h"
#include "engine/util/rdots.h"

int DotsProgress::done() {
  if (!active) return 0;
  active = false;
  return callback("\n", -1);
}

RDotsProgress::RDotsProgress(const KivString& title, int total) {
  callback = rdots;
  callback(title.c_str(), total);
  active = true;
}

RDotsProgress::~RDotsProgress() { done(); }
