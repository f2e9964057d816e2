// numberfile.h: plain-number files, as other programs write them (a column of a spreadsheet,
// one number a line, numbers on a line). `import` reads them into a table, `export` writes a
// table as one value a line, or as `index,value` lines under that header.
//
// What the reader takes: numbers separated by spaces, tabs, commas, semicolons or line ends
// (LF or CRLF; blank lines are nothing); integers, decimals and exponents, each taken toward
// zero, exactly; a first line holding no number, or an empty first field (`,0`), is a header
// and is skipped; lines beginning with '#' or ';' are comments wherever they stand; a field in double
// quotes is read as its content. Where the first line separates its fields by semicolons, a
// comma between two digits is a decimal mark (0,5). A NUL byte anywhere refuses the file. A
// value beyond the 32-bit range is kept at its nearer end.
// With a column: a row whose text has a comma, semicolon or tab outside quotes is split at each
// of them (spaces around a field are not part of it); any other row at its runs of spaces.
// Without one, a file headed by export's own `index,value` is read by its value column.
#pragma once

#include "storage/tabledata.h"

#include <cstdint>

struct numberfile_parsed {
    int32_t *values;    // a sysmem pointer the caller owns (sysmem_freeptr); null when none
    long count;         // the numbers read
    long saturated;     // of them, those beyond 32 bits, kept at the nearer end
    long shortrows;     // rows skipped for having no value in the column
    vn_err err;         // VN_ERR_NONE; VN_ERR_FORMAT for a word or a NUL (below); VN_ERR_OUT_OF_MEM
    bool nul;           // the fault is a NUL byte (no word)
    long line, column;  // where the word or the NUL is, from 1 (columns in characters)
    const char *word;   // the word, inside the text; null with no word (nothing but separators)
    long wordlength;    // its length in bytes
    long readcolumn;    // the column read: as asked, or 2 for a file headed `index,value`
};

// A factor each number is multiplied by before it is taken toward zero: significand times
// 10^exponent, the product worked out exactly.
struct numberfile_scale {
    bool negative;
    uint64_t significand;
    long exponent;
};
// The scale a decimal's text gives (as numbers are read; at most 19 significant digits);
// false for any other text.
bool numberfile_scale_read(const char *text, numberfile_scale *out);

// Reads the numbers of text[0, length), which must be followed by a zero byte (text[length]
// is read). column 0 reads every number; column k > 0 reads field k of each row; each number
// times scale when there is one. On an error nothing is answered but where and what (values
// null).
numberfile_parsed numberfile_parse(const char *text, long length, long column,
                                   const numberfile_scale *scale = nullptr);

// A field of a row, inside the text.
struct numberfile_field {
    const char *begin;
    long length;
};
// The most fields of a row that numberfile_firstrow hands back.
constexpr long kNumberfileRowFields = 64;
// The first row of data of text[0, length) as a column is read (the header, comments and blank
// lines skipped; a quoted field's content): up to capacity of its fields into out, and the
// column that fits best into *preselect (2 for the export's own `index,value` file and for a
// headed index column, else 1), and into *more whether rows of data follow it. Answers the
// row's field count (0 for no row, or a NUL byte).
long numberfile_firstrow(const char *text, long length, numberfile_field *out, long capacity,
                         long *preselect, bool *more);

// `import`: the file by name on the search path (the empty symbol asks with a dialog), its
// numbers (or column, from 1; 0 for all; each times scale when there is one) become the
// table, resized to their count (at least 2). A sound file (soundfile.h) gives one value per
// frame of channel `column` (0 is 1) and takes no scale. Errors and warnings against errobj;
// on any error the store is unchanged. The store's remembered table file stays what it was: a
// plain-number file is no table file.
vn_err tabledata_import(tabledata *x, vn_symbol *name, long column, vn_object *errobj,
                        const numberfile_scale *scale = nullptr);
// `export`: the values as one decimal a line (csv: `index,value` lines under that header),
// each line ended by a line feed, written whole or not at all to filename in path.
vn_err tabledata_export(tabledata *x, const char *filename, vn_pathid path, bool csv,
                        vn_object *errobj);

// What Import... offers to choose from in a file: a sound file's channels, or the fields of a
// plain-number file's first row (each label "K: FIELD", a long field cut short) when more rows
// follow it (numbers on one line alone are no columns), and the one to preselect (as
// numberfile_firstrow answers it; 1 for sound).
constexpr long kImportChoiceLabel = 48;
struct tabledata_importchoices {
    bool sound;
    long count;  // the choices; at most kNumberfileRowFields
    long preselect;
    char labels[kNumberfileRowFields][kImportChoiceLabel];
};
// The choices of the file (name in the folder of path, or absolute); an error, reporting
// nothing, when the file cannot be read (import says why).
vn_err tabledata_importchoices_of(const char *filename, vn_pathid path, tabledata_importchoices *out);
