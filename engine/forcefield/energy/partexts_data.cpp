// Puts the files of data/parameters into the program image as read-only,
// NUL-terminated symbols. The assembler includes the bytes as they stand,
// so the texts need no conversion step and cost nothing to compile; the
// build lists the files as dependencies of this one object.
#ifndef VKB_PARAM_DIR
#error "VKB_PARAM_DIR must name the folder of the parameter texts"
#endif

#define VKB_PARTEXT(name)                                              \
  asm(".section .rodata\n"                                             \
      ".global vkb_partext_" #name "\n"                                \
      ".hidden vkb_partext_" #name "\n"                                \
      ".type vkb_partext_" #name ", @object\n"                         \
      "vkb_partext_" #name ":\n"                                       \
      ".incbin \"" VKB_PARAM_DIR "/" #name ".txt\"\n"                  \
      ".byte 0\n"                                                      \
      ".size vkb_partext_" #name ", .-vkb_partext_" #name "\n"         \
      ".previous\n");

VKB_PARTEXT(vekbst)
VKB_PARTEXT(vekbbt)
VKB_PARTEXT(vektot)
VKB_PARTEXT(vektor)
VKB_PARTEXT(mmffbst)
VKB_PARTEXT(mmffbbt)
VKB_PARTEXT(mmfftot)
VKB_PARTEXT(vekvwt)
VKB_PARTEXT(mmffvwt)
VKB_PARTEXT(vekhbt)
VKB_PARTEXT(vekhdt)
VKB_PARTEXT(vekbci)
VKB_PARTEXT(vekcod)
VKB_PARTEXT(vekres)
VKB_PARTEXT(vekcmp)
VKB_PARTEXT(vekcnt)
VKB_PARTEXT(vekrst)
