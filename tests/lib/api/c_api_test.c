/* The public header as a C99 program sees it: every call once, on the worked example. */
#include <b90.h>
#include <stdio.h>
#include <string.h>

/* expect adds to these two counters and main reads them at the end, so a failed check doesn't stop
   the run, and the later calls still work on whatever the earlier ones left in the buffer. */
static int failures = 0;
static int passes = 0;

static void expect(int condition, const char* what) {
  if (condition) {
    ++passes;
  } else {
    ++failures;
    printf("FAIL  %s\n", what);
  }
}

int main(void) {
  static const char data[] = "Hi!\nok";
  /* The first four bytes make the group Iu-V# and the last two make VD$; with lines of 76 a line
     feed closes the text, so 5 + 3 + 1 = 9 characters. */
  static const char text[] = "Iu-V#VD$\n";
  char buffer[64];
  size_t written = 0;
  size_t total = 0;
  b90_check_result result;
  uint64_t offset = 0;
  uint64_t line = 0;
  b90_encoder encoder;
  b90_decoder decoder;
  b90_checker checker;

  expect(strcmp(b90_version(), B90_VERSION_STRING) == 0, "version");
  expect(strlen(b90_status_message(B90_OUTPUT_TOO_SMALL)) > 0, "status message");

  expect(b90_encoded_size(6, 76) == 9, "encoded size");
  expect(b90_encode(data, 6, 76, buffer, sizeof buffer, &written) == B90_OK && written == 9 &&
             memcmp(buffer, text, 9) == 0,
         "one-shot encode");
  expect(b90_decoded_size(text, 9) == 6, "decoded size");
  /* Five bytes of room is one short of the six needed, and the call must report zero written, not
     a partial count. */
  expect(b90_decode(text, 9, buffer, 5, &written) == B90_OUTPUT_TOO_SMALL && written == 0,
         "one-shot decode with too little room");
  expect(b90_decode(text, 9, buffer, 6, &written) == B90_OK && written == 6 &&
             memcmp(buffer, data, 6) == 0,
         "one-shot decode");

  /* A line length of 0 means no line feeds, so the streamed text is 8 characters where the
     one-shot text has 9. */
  b90_encoder_init(&encoder, 0);
  /* The pieces of 5 and 1 bytes split the last group, so the encoder has to carry a byte's state
     between calls. */
  expect(b90_encoder_update(&encoder, data, 5, buffer, sizeof buffer, &written) == B90_OK,
         "encoder update");
  /* Each call sets written to its own count, so total has to gather them to place the next output. */
  total = written;
  expect(b90_encoder_update(&encoder, data + 5, 1, buffer + total, sizeof buffer - total,
                            &written) == B90_OK,
         "encoder update");
  total += written;
  expect(b90_encoder_finish(&encoder, buffer + total, sizeof buffer - total, &written) == B90_OK,
         "encoder finish");
  total += written;
  expect(total == 8 && memcmp(buffer, text, 8) == 0, "streaming encode");
  expect(b90_encoder_finish(&encoder, buffer, sizeof buffer, &written) == B90_FINISHED,
         "encoder finished");

  b90_decoder_init(&decoder);
  /* Three digits don't complete a group, so nothing comes out yet. */
  expect(b90_decoder_update(&decoder, text, 3, buffer, B90_DECODER_UPDATE_MAX(3), &written) ==
                 B90_OK &&
             written == 0,
         "decoder update");
  /* These six characters complete Iu-V#, which gives 4 bytes; VD$ stays pending until finish
     writes its 2 bytes at buffer + 4. */
  expect(b90_decoder_update(&decoder, text + 3, 6, buffer, B90_DECODER_UPDATE_MAX(6), &written) ==
                 B90_OK &&
             written == 4,
         "decoder update");
  expect(b90_decoder_finish(&decoder, buffer + 4, B90_DECODER_FINISH_MAX, &written) == B90_OK &&
             written == 2 && memcmp(buffer, data, 6) == 0,
         "streaming decode");

  expect(b90_check(text, 9, &result) == B90_OK && result.fault == B90_CANONICAL, "check");
  b90_checker_init(&checker);
  /* The overflowing group is split across two updates, yet its fault must be placed at the group's
     start, offset 0. */
  b90_checker_update(&checker, "zzz", 3);
  b90_checker_update(&checker, "zz", 2);
  b90_checker_finish(&checker, &result);
  expect(result.fault == B90_GROUP_OVERFLOW && result.offset == 0, "streaming check");
  b90_checker_position(&checker, &offset, &line);
  expect(offset == 5 && line == 1, "checker position");

  /* Strict decoding in place: the group before the overflow, and nothing of it or after. */
  b90_checker_init(&checker);
  /* Both states start afresh, since the checker still holds the fault found above. */
  b90_decoder_init(&decoder);
  memcpy(buffer + B90_IN_PLACE_HEADROOM, "Iu-V#\nzzzzzVD$", 14);
  /* The text is read from behind the headroom while the bytes land at the start of buffer. The
     call returns B90_OK despite the overflow; the fault comes from the checker, at offset 6, after
     five digits and a line feed. */
  expect(b90_decoder_update_in_place_checked(&decoder, &checker, buffer, 14, &written) == B90_OK &&
             written == 4 && memcmp(buffer, "Hi!\n", 4) == 0 &&
             b90_checker_failed(&checker, &result) && result.offset == 6,
         "checked decoding in place");
  expect(b90_kernel() != NULL, "kernel");
  expect(strcmp(b90_fault_message(B90_GROUP_OVERFLOW), "group above 2^32 - 1") == 0,
         "fault message");

  printf("%d passed, %d failed\n", passes, failures);
  return failures == 0 ? 0 : 1;
}
