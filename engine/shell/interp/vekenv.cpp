// The start-up macro text: it defines "cool", the default display of a
// loaded molecule (ribbon, side chains near ligands, ligands and water),
// with optional site, colouring and centring.
#include "engine/shell/interp/vekenv.h"

KivString VekEnv::cool(
    "macro cool as_ (a_) l_center (no) l_color (no) l_site (no) auto\n"
    "GRAPHICS.l_redraw = no\n"
    "set object Obj(as_)\n"
    "display static=no ribbon a_ & Select( a_!*_ca.!H & Mol( a_ ) \"n>1\" )\n"
    "color ribbon Select( a_!*_ca.N & Mol( a_ ) \"n>1\" )\n"
    "display xstick a_ & Res(a_*.!H) & a_!*_ca./cyss,FABCFGLMstepm/!o,n,h*,q*\n"
    "display xstick a_ & Res(a_*.!H) & ( a_!*_ca./cyss,FABCFGLMstepm & ( a_.//!o,n,h*,q* | "
    "a_./\"P\"/n ))\n"
    "display cpk a_ & a_*.M\n"
    "display xstick a_ & Select( a_*.A,N & Mol( a_ ) \"n==1\" )\n"
    "display a_ & a_*.!W & !Res(a_*.//DD)\n"
    "display hydrogen\n"
    "if (l_site) display site a_/FABCDFGLMNtepm\n"
    "if (l_color) color ribbon sstructure Res(a_)\n"
    "if (l_center) center static a_\n"
    "GRAPHICS.l_redraw = yes\n"
    "display new\n"
    "endmacro\n");
