/* The sizes, alignments and field offsets of b90.h's types and the values of its constants as
 * the C compiler sees them, for the test that compares them with the Rust declarations. */
#include <b90.h>
#include <stddef.h>

/* Builds a constant table of name and value pairs, which b90_sys_layout hands out with its length.
   The macros stringize the same tokens they evaluate, so a label and its number come from one
   spelling. The version is a string and does not fit the numeric table, so b90_sys_header_version
   returns it separately. */
struct b90_sys_layout_entry {
  const char* name;
  size_t value;
};

#define SIZE(t) \
  { "sizeof " #t, sizeof(t) }
#define ALIGN(t) \
  { "alignof " #t, _Alignof(t) }
/* FIELD(b90_decoder, carry) gives the name "b90_decoder.carry"; a field renamed in the header
   stops the build here. */
#define FIELD(t, f) \
  { #t "." #f, offsetof(t, f) }
/* The operand of # is not macro-expanded, so the name stays as written while the cast operand
   expands to its value. */
#define VALUE(v) \
  { #v, (size_t)(v) }
#define DECODER_UPDATE_MAX(n) \
  { "B90_DECODER_UPDATE_MAX(" #n ")", B90_DECODER_UPDATE_MAX(n) }
#define ENCODED_CHARS_MAX(n) \
  { "B90_ENCODED_CHARS_MAX(" #n ")", B90_ENCODED_CHARS_MAX(n) }
/* The name has one comma and one space between the arguments, whatever the call's spacing.
   SIZE_MAX stays a word in it, so the name is the same on every target. */
#define ENCODER_UPDATE_MAX(n, l) \
  { "B90_ENCODER_UPDATE_MAX(" #n ", " #l ")", B90_ENCODER_UPDATE_MAX(n, l) }

/* Static storage needs constant initializers, so the size macros must remain constant expressions. */
static const struct b90_sys_layout_entry entries[] = {
    SIZE(b90_status),
    ALIGN(b90_status),
    SIZE(b90_fault),
    ALIGN(b90_fault),
    SIZE(b90_decoder),
    ALIGN(b90_decoder),
    FIELD(b90_decoder, carry),
    FIELD(b90_decoder, carry_size),
    FIELD(b90_decoder, finished),
    SIZE(b90_encoder),
    ALIGN(b90_encoder),
    FIELD(b90_encoder, line_length),
    FIELD(b90_encoder, column),
    FIELD(b90_encoder, carry),
    FIELD(b90_encoder, carry_size),
    FIELD(b90_encoder, finished),
    SIZE(b90_check_result),
    ALIGN(b90_check_result),
    FIELD(b90_check_result, fault),
    FIELD(b90_check_result, offset),
    FIELD(b90_check_result, line),
    FIELD(b90_check_result, column),
    SIZE(b90_text_position),
    ALIGN(b90_text_position),
    FIELD(b90_text_position, offset),
    FIELD(b90_text_position, line),
    FIELD(b90_text_position, line_start),
    SIZE(b90_checker),
    ALIGN(b90_checker),
    FIELD(b90_checker, next),
    FIELD(b90_checker, group_start),
    FIELD(b90_checker, pending),
    FIELD(b90_checker, value),
    FIELD(b90_checker, digits),
    FIELD(b90_checker, has_pending),
    FIELD(b90_checker, result),
    VALUE(B90_OK),
    VALUE(B90_OUTPUT_TOO_SMALL),
    VALUE(B90_INVALID_ARGUMENT),
    VALUE(B90_FINISHED),
    VALUE(B90_CANONICAL),
    VALUE(B90_GROUP_OVERFLOW),
    VALUE(B90_LONE_CHARACTER),
    VALUE(B90_FINAL_GROUP_OVERFLOW),
    VALUE(B90_NOT_WHITESPACE),
    VALUE(B90_LINE_LENGTH),
    VALUE(B90_DECODER_FINISH_MAX),
    VALUE(B90_ENCODER_FINISH_MAX),
    VALUE(B90_IN_PLACE_HEADROOM),
    VALUE(B90_VERSION_MAJOR),
    VALUE(B90_VERSION_MINOR),
    VALUE(B90_VERSION_PATCH),
    DECODER_UPDATE_MAX(0),
    DECODER_UPDATE_MAX(1),
    DECODER_UPDATE_MAX(4),
    DECODER_UPDATE_MAX(5),
    DECODER_UPDATE_MAX(6),
    DECODER_UPDATE_MAX(1000003),
    ENCODED_CHARS_MAX(0),
    ENCODED_CHARS_MAX(1),
    ENCODED_CHARS_MAX(4),
    ENCODED_CHARS_MAX(5),
    ENCODED_CHARS_MAX(1000003),
    ENCODER_UPDATE_MAX(0, 76),
    ENCODER_UPDATE_MAX(1, 1),
    ENCODER_UPDATE_MAX(7, 0),
    ENCODER_UPDATE_MAX(61, 76),
    ENCODER_UPDATE_MAX(1000003, 3),
    ENCODER_UPDATE_MAX(8, SIZE_MAX),
};

/* The table and, through count, its length. */
const struct b90_sys_layout_entry* b90_sys_layout(size_t* count) {
  *count = sizeof entries / sizeof entries[0];
  /* No sentinel ends the table, so readers must stop at count. The entries and their names live as
     long as the program and must not be freed. */
  return entries;
}

/* The version string as the header spells it. */
const char* b90_sys_header_version(void) {
  return B90_VERSION_STRING;
}
