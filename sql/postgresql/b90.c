/* The b90 extension: libb90's encoder, decoders and check as SQL functions.
 *
 * Every function works through a long argument a piece at a time and checks for a query
 * cancel between pieces, so that a call on a field of a gigabyte still stops when asked to. An
 * argument stored out of line uncompressed is read straight from its TOAST chunks a piece at a
 * time, never copied whole. */
#include "postgres.h"

#include "access/detoast.h"
#include "access/htup_details.h"
#include "fmgr.h"
#include "funcapi.h"
#include "miscadmin.h"
#include "utils/builtins.h"
#include "utils/memutils.h"
#if PG_VERSION_NUM >= 160000
#include "varatt.h"
#endif

#include <b90.h>

#include <stdint.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

#if PG_VERSION_NUM < 150000
#error "the b90 extension needs PostgreSQL 15 or later"
#endif

PG_MODULE_MAGIC;

/* Input bytes between two checks for a cancel: well under a millisecond of work. */
#define PIECE_SIZE ((size_t)1 << 20)

/* The most a field holds: a varlena of up to MaxAllocSize bytes, its header included. */
#define FIELD_DATA_MAX ((size_t)(MaxAllocSize - VARHDRSZ))

/* A text or bytea argument, read a piece at a time. */
typedef struct argument {
  struct varlena* stored; /* as passed, when read in slices of its TOAST chunks */
  const char* bytes;      /* all of it, detoasted, when not */
  size_t size;
  struct varlena* slice; /* the last slice read, freed before the next */
} argument;

/* A value stored out of line and uncompressed is read in slices, which fetch only the chunks
 * they cover; any other is detoasted whole, as the other functions of the server do. The
 * server's macro that tells a compressed value compares signed with unsigned, which Clang warns
 * of even from a system header. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
static void open_argument(argument* argument, Datum datum) {
  struct varlena* value = (struct varlena*)DatumGetPointer(datum);
  argument->slice = NULL;
  if (VARATT_IS_EXTERNAL_ONDISK(value)) {
    struct varatt_external pointer;
    VARATT_EXTERNAL_GET_POINTER(pointer, value);
    if (!VARATT_EXTERNAL_IS_COMPRESSED(pointer) &&
        (size_t)(pointer.va_rawsize - VARHDRSZ) > PIECE_SIZE) {
      argument->stored = value;
      argument->bytes = NULL;
      argument->size = (size_t)(pointer.va_rawsize - VARHDRSZ);
      return;
    }
  }
  value = pg_detoast_datum_packed(value);
  argument->stored = NULL;
  argument->bytes = VARDATA_ANY(value);
  argument->size = VARSIZE_ANY_EXHDR(value);
}
#pragma GCC diagnostic pop

/* Bytes [offset, offset + size) of the argument, valid until the next piece is read. */
static const char* argument_piece(argument* argument, size_t offset, size_t size) {
  if (argument->bytes != NULL) {
    return argument->bytes + offset;
  }
  if (argument->slice != NULL) {
    pfree(argument->slice);
  }
  argument->slice = detoast_attr_slice(argument->stored, (int32)offset, (int32)size);
  if (VARSIZE_ANY_EXHDR(argument->slice) != size) {
    elog(ERROR, "a slice of %zu bytes at %zu of a value of %zu bytes came back with %zu", size,
         offset, argument->size, (size_t)VARSIZE_ANY_EXHDR(argument->slice));
  }
  return VARDATA_ANY(argument->slice);
}

/* Fresh memory is faulted in as it is first written, a page at a time: for a result of
 * megabytes that costs several times the encoding or decoding itself, unless the kernel backs
 * the room with huge pages, which it does where asked. Only a hint: nothing changes if it is
 * not taken. */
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

/* A status that the room sized below cannot give: a fault of this module, not of the input. */
static void check_status(b90_status status, const char* call) {
  if (status != B90_OK) {
    elog(ERROR, "%s failed: %s", call, b90_status_message(status));
  }
}

static const char* fault_kind(b90_fault fault) {
  switch (fault) {
    case B90_GROUP_OVERFLOW:
      return "group_overflow";
    case B90_LONE_CHARACTER:
      return "lone_character";
    case B90_FINAL_GROUP_OVERFLOW:
      return "final_group_overflow";
    case B90_NOT_WHITESPACE:
      return "not_whitespace";
    default:
      return "canonical";
  }
}

/* The fault as b90 -c words it, "LINE:COLUMN: MESSAGE (offset N)", and each part in DETAIL. */
static void report_fault(const b90_check_result* fault) {
  ereport(ERROR, (errcode(ERRCODE_INVALID_TEXT_REPRESENTATION),
                  errmsg("%llu:%llu: %s (offset %llu)", (unsigned long long)fault->line,
                         (unsigned long long)fault->column, b90_fault_message(fault->fault),
                         (unsigned long long)fault->offset),
                  errdetail("Fault %s at offset %llu, line %llu, column %llu.",
                            fault_kind(fault->fault), (unsigned long long)fault->offset,
                            (unsigned long long)fault->line, (unsigned long long)fault->column)));
}

/* Checks the whole text, a piece at a time; stops at the first piece after which the fault
 * is certain. */
static void check_text(Datum datum, b90_check_result* result) {
  argument text;
  b90_checker checker;
  size_t done = 0;
  open_argument(&text, datum);
  if (text.size <= PIECE_SIZE) {
    check_status(b90_check(argument_piece(&text, 0, text.size), text.size, result), "b90_check");
    return;
  }
  b90_checker_init(&checker);
  while (done < text.size) {
    const size_t piece = Min(PIECE_SIZE, text.size - done);
    b90_checker_update(&checker, argument_piece(&text, done, piece), piece);
    done += piece;
    if (b90_checker_failed(&checker, result)) {
      return;
    }
    CHECK_FOR_INTERRUPTS();
  }
  b90_checker_finish(&checker, result);
}

PG_FUNCTION_INFO_V1(pg_b90_encode);
Datum pg_b90_encode(PG_FUNCTION_ARGS) {
  const int32 line_length = PG_GETARG_INT32(1);
  argument data;
  size_t room;
  size_t written = 0;
  text* result;
  char* output;

  if (line_length < 0) {
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                    errmsg("line_length must be 0 or more, not %d", line_length)));
  }
  open_argument(&data, PG_GETARG_DATUM(0));
  room = b90_encoded_size(data.size, (size_t)line_length);
  if (room > FIELD_DATA_MAX) {
    ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                    errmsg("b90_encode would write %zu bytes, more than a field holds", room),
                    errdetail("A field holds at most %zu bytes.", FIELD_DATA_MAX)));
  }
  result = (text*)palloc(VARHDRSZ + room);
  output = VARDATA(result);
  prefer_huge_pages(output, room);
  if (data.size <= PIECE_SIZE) {
    check_status(b90_encode(argument_piece(&data, 0, data.size), data.size, (size_t)line_length,
                            output, room, &written),
                 "b90_encode");
  } else {
    b90_encoder encoder;
    size_t done = 0;
    size_t step;
    b90_encoder_init(&encoder, (size_t)line_length);
    while (done < data.size) {
      const size_t piece = Min(PIECE_SIZE, data.size - done);
      check_status(b90_encoder_update(&encoder, argument_piece(&data, done, piece), piece,
                                      output + written, room - written, &step),
                   "b90_encoder_update");
      written += step;
      done += piece;
      CHECK_FOR_INTERRUPTS();
    }
    check_status(b90_encoder_finish(&encoder, output + written, room - written, &step),
                 "b90_encoder_finish");
    written += step;
  }
  SET_VARSIZE(result, VARHDRSZ + written);
  PG_RETURN_TEXT_P(result);
}

/* Decodes into room for the most the text could hold and keeps what was written: counting the
 * digits first would read the text twice. */
PG_FUNCTION_INFO_V1(pg_b90_decode);
Datum pg_b90_decode(PG_FUNCTION_ARGS) {
  argument text;
  size_t room;
  bytea* result;
  char* output;
  size_t written = 0;

  open_argument(&text, PG_GETARG_DATUM(0));
  room = b90_decoded_size_max(text.size);
  result = (bytea*)palloc(VARHDRSZ + room);
  output = VARDATA(result);
  prefer_huge_pages(output, room);
  if (text.size <= PIECE_SIZE) {
    check_status(b90_decode(argument_piece(&text, 0, text.size), text.size, output, room, &written),
                 "b90_decode");
  } else {
    b90_decoder decoder;
    size_t done = 0;
    size_t step;
    b90_decoder_init(&decoder);
    while (done < text.size) {
      const size_t piece = Min(PIECE_SIZE, text.size - done);
      check_status(b90_decoder_update(&decoder, argument_piece(&text, done, piece), piece,
                                      output + written, room - written, &step),
                   "b90_decoder_update");
      written += step;
      done += piece;
      CHECK_FOR_INTERRUPTS();
    }
    check_status(b90_decoder_finish(&decoder, output + written, room - written, &step),
                 "b90_decoder_finish");
    written += step;
  }
  SET_VARSIZE(result, VARHDRSZ + written);
  PG_RETURN_BYTEA_P(result);
}

/* Checks and decodes in one pass: each piece of text is copied just past the bytes decoded so
 * far, with the decoder's headroom before it, and decoded there in place. The copy is
 * what lets a read-only argument be decoded in place. */
PG_FUNCTION_INFO_V1(pg_b90_decode_strict);
Datum pg_b90_decode_strict(PG_FUNCTION_ARGS) {
  argument text;
  size_t room;
  bytea* result;
  char* output;
  b90_decoder decoder;
  b90_checker checker;
  b90_check_result fault;
  size_t written = 0;
  size_t done = 0;
  size_t step;

  open_argument(&text, PG_GETARG_DATUM(0));
  /* Bytes decoded before a piece never pass b90_decoded_size_max of the whole text. */
  room = (text.size <= PIECE_SIZE ? 0 : b90_decoded_size_max(text.size)) + B90_IN_PLACE_HEADROOM +
         Min(PIECE_SIZE, text.size);
  result = (bytea*)palloc(VARHDRSZ + room);
  output = VARDATA(result);
  prefer_huge_pages(output, room);
  b90_decoder_init(&decoder);
  b90_checker_init(&checker);
  while (done < text.size) {
    const size_t piece = Min(PIECE_SIZE, text.size - done);
    memcpy(output + written + B90_IN_PLACE_HEADROOM, argument_piece(&text, done, piece), piece);
    check_status(
        b90_decoder_update_in_place_checked(&decoder, &checker, output + written, piece, &step),
        "b90_decoder_update_in_place_checked");
    written += step;
    done += piece;
    if (b90_checker_failed(&checker, &fault)) {
      report_fault(&fault);
    }
    if (done < text.size) {
      CHECK_FOR_INTERRUPTS();
    }
  }
  b90_checker_finish(&checker, &fault);
  if (fault.fault != B90_CANONICAL) {
    report_fault(&fault);
  }
  check_status(b90_decoder_finish(&decoder, output + written, room - written, &step),
               "b90_decoder_finish");
  written += step;
  SET_VARSIZE(result, VARHDRSZ + written);
  PG_RETURN_BYTEA_P(result);
}

PG_FUNCTION_INFO_V1(pg_b90_check);
Datum pg_b90_check(PG_FUNCTION_ARGS) {
  TupleDesc descriptor = (TupleDesc)fcinfo->flinfo->fn_extra;
  b90_check_result fault;
  Datum values[4];
  bool nulls[4] = {false, false, false, false};

  check_text(PG_GETARG_DATUM(0), &fault);
  if (fault.fault == B90_CANONICAL) {
    PG_RETURN_NULL();
  }
  /* The row type, looked up once for each call site. */
  if (descriptor == NULL) {
    MemoryContext caller = MemoryContextSwitchTo(fcinfo->flinfo->fn_mcxt);
    if (get_call_result_type(fcinfo, NULL, &descriptor) != TYPEFUNC_COMPOSITE) {
      elog(ERROR, "b90_check must return a row type");
    }
    descriptor = BlessTupleDesc(CreateTupleDescCopy(descriptor));
    MemoryContextSwitchTo(caller);
    fcinfo->flinfo->fn_extra = descriptor;
  }
  values[0] = PointerGetDatum(cstring_to_text(fault_kind(fault.fault)));
  values[1] = Int64GetDatum((int64)fault.offset);
  values[2] = Int64GetDatum((int64)fault.line);
  values[3] = Int64GetDatum((int64)fault.column);
  PG_RETURN_DATUM(HeapTupleGetDatum(heap_form_tuple(descriptor, values, nulls)));
}

PG_FUNCTION_INFO_V1(pg_b90_is_canonical);
Datum pg_b90_is_canonical(PG_FUNCTION_ARGS) {
  b90_check_result fault;
  check_text(PG_GETARG_DATUM(0), &fault);
  PG_RETURN_BOOL(fault.fault == B90_CANONICAL);
}
