// The forms of the callbacks through which library classes report without
// depending on the engine: progress (a title with the number of steps, "."
// with the current step, "\n" with -1 at the end; a nonzero answer asks the
// running operation to stop) and one-text messages.
#ifndef VKB_LEARN_CLUSTER_PROGRESS_H
#define VKB_LEARN_CLUSTER_PROGRESS_H

typedef int (*ProgressFn)(const char* text, int count);
typedef int (*MessageFn)(const char* text);

#endif
