// The built-in function Matrix: the residue contact form and the
// connection matrix of a graphics object; its other forms answer that they
// are not supported in this configuration.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FMATRIX_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FMATRIX_H

struct S_CMWD;

// Matrix( <as1> <as2> ) and Matrix( <as> ): the residue contact areas of
// the two selections, or of one with itself; Matrix( <g> wire ): the
// connection matrix of the object's points. Arguments of another form:
// "[2796] not supported in this configuration"; of none: "[1525]" with the
// syntax. 1, or 0 after a message or a failed contact computation.
int f_mATRIX(S_CMWD* w);

#endif
