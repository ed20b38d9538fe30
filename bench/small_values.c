/* One call of b90_encode and b90_decode on a small value, against OpenSSL's base64 of the same
 * data, EVP_EncodeBlock and EVP_DecodeBlock: nanoseconds a call, the median of interleaved
 * turns, as tab-separated rows for bench/small_values.sh. The text is in lines of 76, as a
 * caller gets it by default; the decoder is given exactly the data's size as room.
 *   build/bench/bench/small_values [ROUNDS] */
/* clock_gettime */
#define _POSIX_C_SOURCE 199309L

#include <b90.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { MAX_SIZE = 1000, MAX_ROUNDS = 101, CALLS = 4 };

static unsigned char data[MAX_SIZE];
static unsigned char text[2 * MAX_SIZE + 16];
static unsigned char base64[2 * MAX_SIZE + 16];
static unsigned char output[2 * MAX_SIZE + 16];
static size_t size;
static size_t text_size;
static int base64_size;
/* What the calls return, summed, so that none is optimised away. */
static volatile size_t kept;

static double now(void) {
  struct timespec time;
  clock_gettime(CLOCK_MONOTONIC, &time);
  return (double)time.tv_sec * 1e9 + (double)time.tv_nsec;
}

static void encode(void) {
  size_t written = 0;
  b90_encode(data, size, B90_LINE_LENGTH, text, sizeof text, &written);
  kept += written;
}
static void encode_base64(void) {
  kept += (size_t)EVP_EncodeBlock(base64, data, (int)size);
}
static void decode(void) {
  size_t written = 0;
  b90_decode(text, text_size, output, size, &written);
  kept += written;
}
static void decode_base64(void) {
  kept += (size_t)EVP_DecodeBlock(output, base64, base64_size);
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a;
  const double y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? atoi(argv[1]) : 11;
  if (rounds < 1 || rounds > MAX_ROUNDS) {
    fprintf(stderr, "usage: small_values [ROUNDS, 1 to %d]\n", MAX_ROUNDS);
    return 2;
  }
  static const size_t sizes[] = {16, 100, 1000};
  void (*const calls[CALLS])(void) = {encode, encode_base64, decode, decode_base64};
  srand(90);
  for (size_t s = 0; s < sizeof sizes / sizeof sizes[0]; s++) {
    size = sizes[s];
    for (size_t i = 0; i < size; i++) {
      data[i] = (unsigned char)rand();
    }
    b90_encode(data, size, B90_LINE_LENGTH, text, sizeof text, &text_size);
    base64_size = EVP_EncodeBlock(base64, data, (int)size);
    /* About 20 ms a turn. */
    const long repeat = 2000000 / (long)(size + 20);
    static double times[CALLS][MAX_ROUNDS];
    for (int round = 0; round < rounds; round++) {
      for (int c = 0; c < CALLS; c++) {
        const double start = now();
        for (long n = 0; n < repeat; n++) {
          calls[c]();
        }
        times[c][round] = (now() - start) / (double)repeat;
      }
    }
    double medians[CALLS];
    for (int c = 0; c < CALLS; c++) {
      qsort(times[c], (size_t)rounds, sizeof times[c][0], by_value);
      medians[c] = times[c][rounds / 2];
    }
    printf("C\tencode\t%zu\t%.1f\t%.1f\tEVP_EncodeBlock\n", size, medians[0], medians[1]);
    printf("C\tdecode\t%zu\t%.1f\t%.1f\tEVP_DecodeBlock\n", size, medians[2], medians[3]);
  }
  return 0;
}
