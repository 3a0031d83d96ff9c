// Least form of the Morse player of the built-in functions until the sound
// functions arrive: the dots and dashes are accepted and nothing is played.
void beepMorse(const char* code) { (void)code; }
