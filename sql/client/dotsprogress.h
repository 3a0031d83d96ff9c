// The dotted progress line of the long loops of the database commands and
// of key rebuilds: DotsProgress holds the line's printer and whether the
// line is open; RDotsProgress opens one on the engine's rdots and closes
// it when the scope ends, so an early return still ends the line.
#ifndef VKB_SQL_CLIENT_DOTSPROGRESS_H
#define VKB_SQL_CLIENT_DOTSPROGRESS_H

class KivString;

struct DotsProgress {
  // Takes a text and a step; non-zero when the user asked to interrupt.
  int (*callback)(const char* text, int n) = nullptr;
  bool active = false;  // a line is open

  // Brings the line up to step n; true when the user asked to interrupt.
  bool dot(int n) { return active && callback(".", n) != 0; }
  // Ends an open line with its newline and answers the printer's
  // interrupt flag; 0 and nothing printed when no line is open, so a
  // second call prints nothing.
  int done();
};

struct RDotsProgress : DotsProgress {
  // Opens the line: the title, scaled so that total steps fill it.
  RDotsProgress(const KivString& title, int total);
  ~RDotsProgress();
  RDotsProgress(const RDotsProgress&) = delete;
  RDotsProgress& operator=(const RDotsProgress&) = delete;
  void close() { done(); }
};

#endif
