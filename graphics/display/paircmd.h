// The commands that change how pair-distance sets are shown after they
// were made: display and undisplay of pairs, pairs shown and hidden with
// their atoms, display planes, colour, labels, ball grid and the drag of
// a pair's label. Each command that changed something recompiles the
// pair-distance lists (0x1000) and redraws.
#ifndef VKB_GRAPHICS_DISPLAY_PAIRCMD_H
#define VKB_GRAPHICS_DISPLAY_PAIRCMD_H

struct S_VAPTAY;
class VekPairDist;

// display/undisplay <dist> ...: the words of the current command on the
// variable (null: every user set) of the kind (0 any). 0 for a variable
// of another item kind, 1 after the syntax, else displayPairDist.
int vkDisplayPairDist(S_VAPTAY* sets, int kind, bool display);
// Shows or hides pairs: bits (0: the pair's own), atoms all in selMask (0
// any), one pair (index from 0, -1 all), pairs with one of the mark bits
// (0 any), only = the bits replace the pair's. 1, or 0 after [4058]/[4057].
int displayPairDist(unsigned int bits, unsigned int selMask, int index, unsigned int marks, bool only,
                    S_VAPTAY* sets, int kind, bool display);
// Every set follows the display of the atoms of every object in selMask.
void pairdist_sync_display_selected(unsigned int selMask);
// Word plane of every pair's plane masks = mask & word 0.
void pairdist_copy_to_plane(int plane, unsigned int mask);
// Word 0 of every pair = OR of the words of the planes set in planes (1-7).
void pairdist_update_gf(unsigned int planes);
// color <dist>: the first colour on the pairs of the scope. 0 for another
// item kind or after [1145]; else 1.
int vkColorPairDist(S_VAPTAY* sets, int kind);
// set label <dist>: text, colour and font of the pairs' labels; 0 for
// another item kind, else 1.
int vkSetLabelPairDist(S_VAPTAY* sets);
// set ball grid: the period of the ball rows; 1, or 0 after the message.
int vkSetBallPeriodPairDist();
// Moves the label of pair index (what 2) by the offset.
void vkDragPairDist(VekPairDist* set, int index, int what, const double offset[3]);

#endif
