// The selection language: texts such as a_1crn.a/15:20/ca,cb or v_/5/phi
// parsed into a fresh temporary selection slot.
#ifndef VKB_ENGINE_OBJECTS_MODEL_SELECT_H
#define VKB_ENGINE_OBJECTS_MODEL_SELECT_H

// Parses the selection text and marks its nodes in the next temporary
// atom slot (kind a) or variable slot (kinds v and V). 1 with the slot in
// *slot, or 0 after the error was reported. The text is writable: parsing
// may change it and puts it back.
int vkSelect(char* text, int* slot);

// The A_ kind is not active: reports [3158]; 0.
int A_select(const char* text);

#endif
