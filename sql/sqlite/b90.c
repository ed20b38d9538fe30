/* The b90 loadable extension for SQLite: libb90's encoder, decoders and check as SQL
 * functions. `.load ./b90` in the shell, load_extension('./b90') in SQL, or a driver's
 * loadExtension / load_extension with the module's path.
 *
 *   b90_encode(data [, line_length])  text in lines of line_length (76; 0: one line)
 *   b90_decode(text)                  blob, skipping every byte that is not a digit
 *   b90_decode_strict(text)           blob, or an error at the first fault
 *   b90_check(text)                   NULL when canonical, else 'LINE:COLUMN: why (offset N)'
 *
 * A blob argument is taken as its bytes, any other value as its text; NULL gives NULL. */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

#include <b90.h>

#ifndef SQLITE_INNOCUOUS
#define SQLITE_INNOCUOUS 0
#endif

#define B90_EXPORT __attribute__((visibility("default")))

/* The bytes of a value, or NULL for SQL NULL. */
static const unsigned char* value_bytes(sqlite3_value* value, size_t* size) {
  const unsigned char* bytes;
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return NULL;
    case SQLITE_BLOB:
      bytes = sqlite3_value_blob(value);
      break;
    default:
      bytes = sqlite3_value_text(value);
      break;
  }
  *size = (size_t)sqlite3_value_bytes(value);
  /* A zero-length blob comes back as a null pointer. */
  return bytes == NULL ? (const unsigned char*)"" : bytes;
}

/* Fresh memory is faulted in as it is first written, a page at a time: for a result of
 * megabytes that costs several times the encoding or decoding itself, unless the kernel backs
 * the room with huge pages, which it does where asked. Only a hint. */
static void prefer_huge_pages(void* room, size_t size) {
#ifdef MADV_HUGEPAGE
  const uintptr_t huge = (uintptr_t)2 << 20;
  const uintptr_t first = ((uintptr_t)room + huge - 1) & ~(huge - 1);
  const uintptr_t end = ((uintptr_t)room + size) & ~(huge - 1);
  if (size >= 4 * huge && end > first) {
    (void)madvise((void*)first, end - first, MADV_HUGEPAGE);
  }
#else
  (void)room;
  (void)size;
#endif
}

/* `size` bytes of room for a result of at most `result_size` bytes, or NULL with the error set
 * when that passes the connection's length limit. At least one byte, so that an empty result
 * is not taken for a failure. */
static unsigned char* result_room(sqlite3_context* context, size_t result_size, size_t size) {
  const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
  unsigned char* room;
  if (result_size > (size_t)limit) {
    sqlite3_result_error_toobig(context);
    return NULL;
  }
  room = sqlite3_malloc64(size == 0 ? 1 : (sqlite3_uint64)size);
  if (room == NULL) {
    sqlite3_result_error_nomem(context);
  } else {
    prefer_huge_pages(room, size);
  }
  return room;
}

/* A status that the room sized here cannot give: a fault of this module, not of the input. */
static int failed(sqlite3_context* context, b90_status status, unsigned char* room) {
  if (status == B90_OK) {
    return 0;
  }
  sqlite3_free(room);
  sqlite3_result_error(context, b90_status_message(status), -1);
  return 1;
}

/* "LINE:COLUMN: MESSAGE (offset N)", as the b90 program words a fault. */
static void describe_fault(const b90_check_result* fault, char* text, size_t size) {
  snprintf(text, size, "%llu:%llu: %s (offset %llu)", (unsigned long long)fault->line,
           (unsigned long long)fault->column, b90_fault_message(fault->fault),
           (unsigned long long)fault->offset);
}

/* An integer, or a real with an integer's value, as drivers that bind every number as a
 * double pass one. */
static int integer_value(sqlite3_value* value, sqlite3_int64* integer) {
  double real;
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      *integer = sqlite3_value_int64(value);
      return 1;
    case SQLITE_FLOAT:
      real = sqlite3_value_double(value);
      /* Within +-2^62, where every double that is an integer converts exactly. */
      if (!(real > -4611686018427387904.0 && real < 4611686018427387904.0) ||
          (double)(sqlite3_int64)real != real) {
        return 0;
      }
      *integer = (sqlite3_int64)real;
      return 1;
    default:
      return 0;
  }
}

static void encode_function(sqlite3_context* context, int count, sqlite3_value** values) {
  size_t size = 0;
  const unsigned char* data = value_bytes(values[0], &size);
  sqlite3_int64 line_length = B90_LINE_LENGTH;
  size_t room_size;
  size_t written = 0;
  unsigned char* room;
  if (count == 2) {
    if (sqlite3_value_type(values[1]) == SQLITE_NULL) {
      return;
    }
    if (!integer_value(values[1], &line_length)) {
      sqlite3_result_error(context, "b90_encode: line_length must be an integer", -1);
      return;
    }
    if (line_length < 0) {
      sqlite3_result_error(context, "b90_encode: line_length must be 0 or more", -1);
      return;
    }
  }
  if (data == NULL) {
    return;
  }
  /* SIZE_MAX when the size does not fit in size_t: above any limit. */
  room_size = b90_encoded_size(size, (size_t)line_length);
  room = result_room(context, room_size, room_size);
  if (room == NULL ||
      failed(context, b90_encode(data, size, (size_t)line_length, room, room_size, &written),
             room)) {
    return;
  }
  sqlite3_result_text64(context, (const char*)room, written, sqlite3_free, SQLITE_UTF8);
}

/* Decodes into room for the most the text could hold and keeps what was written: counting the
 * digits first would read the text twice. */
static void decode_function(sqlite3_context* context, int count, sqlite3_value** values) {
  size_t size = 0;
  const unsigned char* text = value_bytes(values[0], &size);
  size_t room_size;
  size_t written = 0;
  unsigned char* room;
  (void)count;
  if (text == NULL) {
    return;
  }
  room_size = b90_decoded_size_max(size);
  room = result_room(context, room_size, room_size);
  if (room == NULL || failed(context, b90_decode(text, size, room, room_size, &written), room)) {
    return;
  }
  sqlite3_result_blob64(context, room, written, sqlite3_free);
}

/* Checks and decodes in one pass, in place in a copy of the text. */
static void decode_strict_function(sqlite3_context* context, int count, sqlite3_value** values) {
  size_t size = 0;
  const unsigned char* text = value_bytes(values[0], &size);
  b90_decoder decoder;
  b90_checker checker;
  b90_check_result fault;
  size_t written = 0;
  size_t last = 0;
  unsigned char* room;
  (void)count;
  if (text == NULL) {
    return;
  }
  /* The text is no longer than the length limit, so neither is its copy, headroom aside. */
  room = result_room(context, b90_decoded_size_max(size), size + B90_IN_PLACE_HEADROOM);
  if (room == NULL) {
    return;
  }
  memcpy(room + B90_IN_PLACE_HEADROOM, text, size);
  b90_decoder_init(&decoder);
  b90_checker_init(&checker);
  if (failed(context, b90_decoder_update_in_place_checked(&decoder, &checker, room, size, &written),
             room)) {
    return;
  }
  b90_checker_finish(&checker, &fault);
  if (fault.fault != B90_CANONICAL) {
    char message[160];
    sqlite3_free(room);
    describe_fault(&fault, message, sizeof message);
    sqlite3_result_error(context, message, -1);
    return;
  }
  if (failed(context,
             b90_decoder_finish(&decoder, room + written, size + B90_IN_PLACE_HEADROOM - written,
                                &last),
             room)) {
    return;
  }
  sqlite3_result_blob64(context, room, written + last, sqlite3_free);
}

static void check_function(sqlite3_context* context, int count, sqlite3_value** values) {
  size_t size = 0;
  const unsigned char* text = value_bytes(values[0], &size);
  b90_check_result fault;
  char message[160];
  (void)count;
  if (text == NULL) {
    return;
  }
  b90_check(text, size, &fault);
  if (fault.fault == B90_CANONICAL) {
    return;
  }
  describe_fault(&fault, message, sizeof message);
  sqlite3_result_text(context, message, -1, SQLITE_TRANSIENT);
}

B90_EXPORT int sqlite3_b90_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  static const struct {
    const char* name;
    int arguments;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
  } functions[] = {
      {"b90_encode", 1, encode_function}, {"b90_encode", 2, encode_function},
      {"b90_decode", 1, decode_function}, {"b90_decode_strict", 1, decode_strict_function},
      {"b90_check", 1, check_function},
  };
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  size_t i;
  int status = SQLITE_OK;
  SQLITE_EXTENSION_INIT2(api);
  (void)error;
  for (i = 0; i < sizeof functions / sizeof functions[0] && status == SQLITE_OK; i++) {
    status = sqlite3_create_function_v2(db, functions[i].name, functions[i].arguments, flags, NULL,
                                        functions[i].function, NULL, NULL, NULL);
  }
  return status;
}

/* The entry point SQLite looks for when none is named after the file. */
B90_EXPORT int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  return sqlite3_b90_init(db, error, api);
}
