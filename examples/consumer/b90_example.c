/* A program outside the b90 tree, built against the installed library only.
 *
 *   b90_example decode FILE   decodes FILE to standard output, piece by piece
 *   b90_example encode FILE   encodes FILE to standard output in lines of 76
 *   b90_example check FILE    says whether FILE is exactly what the encoder writes
 */
#include <b90.h>
#include <stdio.h>
#include <string.h>

enum { PIECE = 4096 };

static int decode(FILE* in) {
  unsigned char text[PIECE];
  unsigned char data[B90_DECODER_UPDATE_MAX(PIECE)];
  b90_decoder decoder;
  size_t size, written;
  b90_decoder_init(&decoder);
  while ((size = fread(text, 1, sizeof text, in)) > 0) {
    /* The room is the most an update of this size writes, so it cannot be too small. */
    b90_decoder_update(&decoder, text, size, data, sizeof data, &written);
    fwrite(data, 1, written, stdout);
  }
  b90_decoder_finish(&decoder, data, sizeof data, &written);
  fwrite(data, 1, written, stdout);
  return ferror(in) ? 1 : 0;
}

static int encode(FILE* in) {
  unsigned char data[PIECE];
  unsigned char text[B90_ENCODER_UPDATE_MAX(PIECE, B90_LINE_LENGTH)];
  b90_encoder encoder;
  size_t size, written;
  b90_encoder_init(&encoder, B90_LINE_LENGTH);
  while ((size = fread(data, 1, sizeof data, in)) > 0) {
    b90_encoder_update(&encoder, data, size, text, sizeof text, &written);
    fwrite(text, 1, written, stdout);
  }
  b90_encoder_finish(&encoder, text, sizeof text, &written);
  fwrite(text, 1, written, stdout);
  return ferror(in) ? 1 : 0;
}

static int check(FILE* in) {
  unsigned char text[PIECE];
  b90_checker checker;
  b90_check_result result;
  size_t size;
  b90_checker_init(&checker);
  while ((size = fread(text, 1, sizeof text, in)) > 0) {
    b90_checker_update(&checker, text, size);
  }
  b90_checker_finish(&checker, &result);
  if (result.fault == B90_CANONICAL) {
    printf("canonical\n");
    return 0;
  }
  printf("byte %llu: %s\n", (unsigned long long)result.offset, b90_fault_message(result.fault));
  return 1;
}

int main(int argc, char** argv) {
  FILE* in;
  int status;
  if (argc != 3) {
    fprintf(stderr, "usage: %s decode|encode|check FILE (libb90 %s)\n", argv[0], b90_version());
    return 2;
  }
  in = fopen(argv[2], "rb");
  if (in == NULL) {
    perror(argv[2]);
    return 1;
  }
  if (strcmp(argv[1], "decode") == 0) {
    status = decode(in);
  } else if (strcmp(argv[1], "encode") == 0) {
    status = encode(in);
  } else {
    status = check(in);
  }
  fclose(in);
  return status;
}
