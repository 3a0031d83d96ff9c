// Random numbers of the engine over the C library's 48-bit generator,
// seeded once per process from the shell variable randomSeed.
#ifndef VKB_ENGINE_UTIL_RANDOM_H
#define VKB_ENGINE_UTIL_RANDOM_H

// low + (high - low) * u, u uniform in [0, 1).
double dbrnnu(double low, double high);
// low when low == high; otherwise low + lrand48() % (high - low).
int iirnnu(int low, int high);
// Seeds the generator (set randomize): later draws follow from seed, and
// the first draw no longer seeds from randomSeed.
void seedRandom(long long seed);
// Standard normal deviate (polar Box-Muller, one spare kept).
double gasdev();

#endif
