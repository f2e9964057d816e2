// soundfile.h: sound files in and out, through libsndfile. `import` takes a file that libsndfile
// recognises by its content (WAV, AIFF, FLAC, Ogg and the rest it reads) as sound: one value
// per frame of one channel. `export` to a name ending in .wav, .aiff (.aif) or .flac writes
// the table as one channel of integer samples.
//
// Integer samples come in as the integers they are (8 bits: -128 to 127, 16: -32768 to 32767,
// 24: +-2^23, 32: the whole 32-bit range); floating-point samples at 32-bit full scale (-1.0
// and 1.0 are -2147483648 and 2147483647, toward zero; beyond them kept at the nearer end).
#pragma once

#include "storage/numberfile.h"

// Whether bytes[0, length) are a sound file that libsndfile reads.
bool soundfile_recognised(const char *bytes, long length);
// The channel count of the sound file in bytes[0, length); 0 when it is none.
long soundfile_channels(const char *bytes, long length);

// Channel `channel` (from 1; 0 is 1) of the sound file in bytes[0, length): values and count as
// numberfile_parse answers them, `saturated` counting floating-point samples beyond full scale.
// Errors (a channel the file does not have, a file that cannot be decoded, no frames, no
// memory) are reported against errobj naming `shown`, and answered in err with no values.
numberfile_parsed soundfile_decode(const char *bytes, long length, long channel,
                                   const char *shown, vn_object *errobj);

// The sound format for a file name by its end (.wav, .aiff, .aif, .flac, any case); 0 for a
// name that ends in none of them.
int soundfile_format_for(const char *filename);

// `export FILE.wav [RATE [BITS]]`: the values as one channel at `rate` frames a second, `bits`
// to a sample (8, 16, 24 or 32; what the format holds), each the integer it is; values beyond
// the bits kept at the nearer end with one warning. Written whole or not at all.
vn_err tabledata_exportsound(tabledata *x, const char *filename, vn_pathid path, long rate,
                             long bits, vn_object *errobj);

// The bits and rate of an export that names none.
constexpr long kSoundDefaultRate = 44100;
constexpr long kSoundDefaultBits = 16;
