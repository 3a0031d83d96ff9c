// Message callbacks that route the texts of library classes into the
// engine's channels, honouring l_info and l_warn, and the installer of the
// engine's handler for assertion failures of the base library. The
// unconditional information, warning and error callbacks live with the
// channels themselves (engine/shell/interp/messages.h).
#ifndef VKB_LEARN_CLUSTER_VKMESSAGES_H
#define VKB_LEARN_CLUSTER_VKMESSAGES_H

extern "C" {
// " Info> text\n" through wrou while l_info is on; wrou's result, or 1 when
// nothing was written.
int wrou_cond_strz(const char* text);
// Installs assert_wrer_strz as the base library's error stream, then sets
// its home directory; false for a null home or one over 900 characters.
int export_vekhome_to_kivutils(const char* home);
}

// Beeps "ERROR" in Morse code, then reports "!!!ASSERTION FAILED text\n"
// through wrer; 0.
int assert_wrer_strz(const char* text);

#endif
