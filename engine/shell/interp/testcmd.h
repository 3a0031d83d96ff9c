// The test verb of regression scripts: assertions on values, comparisons of
// arrays, tables, matrices, reals and files, printing of a variable as a
// test command, and the fingerprint benchmark.
#ifndef VKB_ENGINE_SHELL_INTERP_TESTCMD_H
#define VKB_ENGINE_SHELL_INTERP_TESTCMD_H

class KivString;

int vkTest();
// The test command that checks the current contents of an array variable
// of word type type (12, 14, 16 or 40, constant or variable code).
KivString testCommand(int type, const void* array);
// Makes count random bit sets of bits bits and times the distance matrix.
void bitsetPerformanceTest(int count, int bits);

#endif
