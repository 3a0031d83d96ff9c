// A scope in which a session compiles only statements that read: page
// input runs the user's SQL through one.
#ifndef VKB_SQL_DRAVEX_READSONLY_H
#define VKB_SQL_DRAVEX_READSONLY_H

#include "sql/client/vksql.h"

// Reads only while alive: the session's rule before is back at the end,
// whatever ends the statement (a session that read only already stays so).
class ReadsOnly {
public:
  explicit ReadsOnly(VekSql* session)
      : session_(session), before_(session && session->readingOnly()), on_(session && session->allowReadsOnly(true)) {}
  ~ReadsOnly() {
    if (session_) session_->allowReadsOnly(before_);
  }
  ReadsOnly(const ReadsOnly&) = delete;
  ReadsOnly& operator=(const ReadsOnly&) = delete;
  bool on() const { return on_; }

private:
  VekSql* session_;
  bool before_;
  bool on_;
};

#endif
