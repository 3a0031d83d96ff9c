// The audio commands: read audio (sound files kept whole as clips of an
// audio album), write audio (the clips' bytes back to files), rename audio
// and the audio form of the display command, which announces a clip.
#ifndef VKB_GRAPHICS_DISPLAY_AUDIOCMD_H
#define VKB_GRAPHICS_DISPLAY_AUDIOCMD_H

struct S_VAPTAY;

// read audio: files of the string array or the one string argument into
// the album of library= ("audioAlbum", made when missing); name= and
// comment= name and describe the clips. 1, or 0 after an error.
int vkReadAudio();
// write audio: the album's clips to the files of a string array, into the
// directory of the string argument, or to that file when the album holds
// one clip. 1, or 0 after an error (a null album: 0 without a message).
int vkWriteAudio(S_VAPTAY* album);
// rename audio <album> <i_index> <s_name>, the index counted from 1.
int vkRenameAudio();
// display <album> [i_index | s_name]; without an album the words info or
// off of display audio. 1, or 0 after an error.
int vkDsAudio(S_VAPTAY* album);

#endif
