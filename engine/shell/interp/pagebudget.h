// The budgets of page input: how much memory the values of one page call
// may take and how long it may run. A call is one outermost run of the
// command loop (one RunCommands or RunScript of a viewer, the whole of a
// console page run). The budgets are the settings PAGE.memoryBudgetMb and
// PAGE.timeBudgetMs, which page input cannot change; unmarked input runs
// without them.
#ifndef VKB_ENGINE_SHELL_INTERP_PAGEBUDGET_H
#define VKB_ENGINE_SHELL_INTERP_PAGEBUDGET_H

#include <cstddef>  // for size_t

#define PAGE_MEMORY_REFUSED "[3265] a script from a web page may take no more than %d MB for its values"
#define PAGE_TIME_REFUSED "[3266] a script from a web page ran for more than %.3g s and was stopped"

// Entry and exit of a command loop. The outermost entry starts a call: its
// clock starts and, when its input is the page's, the heap in use is taken
// as the call's base; a call whose input turns to the page's later takes
// its base when page input first asks for memory.
void pageBudgetEnter();
void pageBudgetLeave();

// May page input of the running call take `bytes` more of the heap? 1 for
// unmarked input and outside a call; else 1 while what the heap grew since
// the call began, with these bytes, stays within the memory budget, and 0
// after PAGE_MEMORY_REFUSED. The heap is measured once a megabyte has been
// asked for since the last measure, so small requests cost a sum.
int pageMayAllocate(size_t bytes);

// Bytes page input of the running call may still take of the heap: the
// memory budget less what the heap grew since the call began, measured
// now. SIZE_MAX for unmarked input and outside a call. For an allocator
// the engine does not ask (SQLite's), which is given a limit of its own.
size_t pageMemoryLeft();

// Prints PAGE_MEMORY_REFUSED for a request such an allocator refused under
// that limit; nothing for unmarked input and outside a call.
void pageMemoryRefused();

// 1 when page input of the running call has used up its time: the first
// answer 1 of a call prints PAGE_TIME_REFUSED, and every later question of
// that call answers 1 without a message. 0 for unmarked input and outside
// a call.
int pageOutOfTime();

// The seconds page input of the running call has left of its time budget
// (0 when used up), so that a wait it asks for ends with the budget; -1
// for unmarked input and outside a call, which wait as long as asked.
double pageTimeLeft();

#endif
