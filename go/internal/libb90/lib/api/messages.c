/* In C, where an enum may hold any value of its integer type: a caller may pass one that is
 * not listed. */
#include <b90.h>

const char* b90_version(void) {
  return B90_VERSION_STRING;
}

const char* b90_status_message(b90_status status) {
  switch (status) {
    case B90_OK:
      return "Success.";
    case B90_OUTPUT_TOO_SMALL:
      return "The output buffer is too small.";
    case B90_INVALID_ARGUMENT:
      return "An argument is invalid: a null pointer or a size too large.";
    case B90_FINISHED:
      return "The stream has already been finished.";
  }
  return "Unknown status.";
}

const char* b90_fault_message(b90_fault fault) {
  switch (fault) {
    case B90_CANONICAL:
      return "canonical";
    case B90_GROUP_OVERFLOW:
      return "group above 2^32 - 1";
    case B90_LONE_CHARACTER:
      return "lone character at the end";
    case B90_FINAL_GROUP_OVERFLOW:
      return "final group above its byte count";
    case B90_NOT_WHITESPACE:
      return "byte that is neither a digit nor whitespace";
  }
  return "unknown fault";
}
