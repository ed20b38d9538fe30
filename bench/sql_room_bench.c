/* The ways a binding can size and fill the result of a decode, timed side by side on the C
 * API: into room for the most the text could hold, or counting the digits first to decode
 * into exact room; strict decoding in place in a copy of the text, a piece at a time, or a
 * check of the whole text and then a decode. Medians of interleaved rounds, in ns a call.
 * bench/sql_bench.sh builds and runs it; by hand:
 *   cc -O2 -Iinclude bench/sql_room_bench.c build/release/lib/libb90.a -o room && ./room */
#include <b90.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define PIECE_SIZE ((size_t)1 << 20)
#define ROUNDS 9

static unsigned char* text;
static unsigned char* room;
static size_t text_size;

static size_t decode_most_room(void) {
  size_t written = 0;
  b90_decode(text, text_size, room, b90_decoded_size_max(text_size), &written);
  return written;
}

static size_t count_then_decode(void) {
  size_t written = 0;
  b90_decode(text, text_size, room, b90_decoded_size(text, text_size), &written);
  return written;
}

/* As the PostgreSQL extension does: each piece copied past the bytes decoded so far. */
static size_t strict_in_place(void) {
  b90_decoder decoder;
  b90_checker checker;
  b90_check_result fault;
  size_t done = 0, written = 0, step = 0;
  b90_decoder_init(&decoder);
  b90_checker_init(&checker);
  while (done < text_size) {
    const size_t piece = text_size - done < PIECE_SIZE ? text_size - done : PIECE_SIZE;
    memcpy(room + written + B90_IN_PLACE_HEADROOM, text + done, piece);
    b90_decoder_update_in_place_checked(&decoder, &checker, room + written, piece, &step);
    written += step;
    done += piece;
  }
  b90_checker_finish(&checker, &fault);
  b90_decoder_finish(&decoder, room + written, B90_DECODER_FINISH_MAX, &step);
  return fault.fault == B90_CANONICAL ? written + step : 0;
}

static size_t check_then_decode(void) {
  b90_check_result fault;
  b90_check(text, text_size, &fault);
  return fault.fault == B90_CANONICAL ? decode_most_room() : 0;
}

static double seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(void) {
  static const size_t sizes[] = {256, 1 << 20, 50 << 20};
  static const struct {
    const char* name;
    size_t (*run)(void);
  } paths[] = {
      {"decode into the most room", decode_most_room},
      {"count the digits, then decode exactly", count_then_decode},
      {"strict: copy and decode in place, checked", strict_in_place},
      {"strict: check, then decode", check_then_decode},
  };
  enum { PATHS = sizeof paths / sizeof paths[0], SIZES = sizeof sizes / sizeof sizes[0] };
  double medians[PATHS][SIZES];
  size_t s, p, r, i;
  unsigned char* data = malloc(sizes[SIZES - 1]);
  const size_t most_text = b90_encoded_size(sizes[SIZES - 1], B90_LINE_LENGTH);
  text = malloc(most_text);
  room = malloc(most_text + PIECE_SIZE + B90_IN_PLACE_HEADROOM);
  if (data == NULL || text == NULL || room == NULL) {
    return 1;
  }
  for (i = 0; i < sizes[SIZES - 1]; i++) {
    data[i] = (unsigned char)((i * 2654435761u) >> 13);
  }
  memset(room, 0, most_text + PIECE_SIZE + B90_IN_PLACE_HEADROOM);
  for (s = 0; s < SIZES; s++) {
    /* About a tenth of a second a round for each path. */
    const size_t calls = sizes[s] >= (1 << 20) ? 2000000000 / sizes[s] / 20 + 1 : 500000;
    double times[PATHS][ROUNDS];
    size_t sum = 0;
    b90_encode(data, sizes[s], B90_LINE_LENGTH, text, most_text, &text_size);
    for (r = 0; r < ROUNDS; r++) {
      for (p = 0; p < PATHS; p++) {
        const double start = seconds();
        for (i = 0; i < calls; i++) {
          sum += paths[p].run();
        }
        times[p][r] = (seconds() - start) / (double)calls * 1e9;
      }
    }
    if (sum != (size_t)ROUNDS * PATHS * calls * sizes[s]) {
      fprintf(stderr, "a path decoded something else\n");
      return 1;
    }
    for (p = 0; p < PATHS; p++) {
      qsort(times[p], ROUNDS, sizeof times[p][0], by_value);
      medians[p][s] = times[p][ROUNDS / 2];
    }
  }
  printf("| path (kernel %s) | 256 B | 1 MiB | 50 MiB |\n| --- | ---: | ---: | ---: |\n",
         b90_kernel());
  for (p = 0; p < PATHS; p++) {
    printf("| %s | %.0f ns | %.1f µs | %.2f ms |\n", paths[p].name, medians[p][0],
           medians[p][1] / 1e3, medians[p][2] / 1e6);
  }
  free(data);
  free(text);
  free(room);
  return 0;
}
