// A kernel: the entry points one instruction set gives every job of the library, decoding, the
// check, strict decoding, counting and encoding. Each vector kernel is its instruction set's
// block type (lib/x86/avx2.hpp and the like) run through the loops written once for all of them
// (lib/generic/); the scalar kernel is the plain reference every other must equal, byte for
// byte and fault for fault.
#pragma once

#include <b90.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace b90 {

// How much text each path took, for the tests to see that text goes the way it is meant to.
// Counted only when a job is given one.
struct path_counts {
  std::uint64_t straight = 0;   // bytes of digits taken straight to the group step
  std::uint64_t planned = 0;    // bytes of lines taken by the line plan
  std::uint64_t general = 0;    // bytes taken a block at a time, their digits packed
  std::uint64_t reference = 0;  // bytes the byte-by-byte reference took (the check), or the tail
  // Set by a test: text of any size goes the way of long text, so that the paths a short text
  // skips are tested on short texts too.
  bool never_short = false;
};

// Decoding text[0, size) behind `carry_size` digits of an unfinished group into out[0, room).
// `out` lies apart from the text, or in the same buffer at most B90_IN_PLACE_HEADROOM bytes
// before it (decoding in place): the output never overtakes the text still to be read.
struct decode_job {
  const unsigned char* text;
  std::size_t size;
  unsigned char* out;
  std::size_t room;
  unsigned char carry[4];  // in and out: the digits of the unfinished group
  std::size_t carry_size;
  path_counts* counts;  // may be null
  bool in_place;        // `out` lies in the text's buffer, before it
};

// What a decode job did: the bytes written, or that the room ran out (then out[0, room) may hold
// anything and the carry is as it was).
struct decode_result {
  std::size_t written;
  bool fits;
};

// The check of text[0, size) on `checker`; with `decoder`, also strict decoding in place: text
// lies in the same buffer as `out`, B90_IN_PLACE_HEADROOM bytes after it, and the bytes of the
// groups that end before the first fault go to out[0, ...).
struct check_job {
  b90_checker* checker;
  const unsigned char* text;
  std::size_t size;
  b90_decoder* decoder;  // null: only the check
  unsigned char* out;
  path_counts* counts;  // may be null
};

struct kernel {
  const char* name;
  bool (*is_supported)();  // by this CPU
  // Whether text in lines goes by a line plan; if not, every block is packed whatever its
  // layout, as a kernel does whose packing costs the same for any mask.
  bool plans_lines;
  decode_result (*decode)(decode_job& job);
  // Returns the bytes written (0 without a decoder).
  std::size_t (*check)(check_job& job);
  // How many of bytes[0, size) are digits.
  std::size_t (*count_digits)(const unsigned char* bytes, std::size_t size);
  // Encodes bytes[0, 4 * groups) as chars[0, 5 * groups).
  void (*encode_groups)(const unsigned char* bytes, std::size_t groups, unsigned char* chars);
  // Encodes `stages` stages of ENCODER_STAGE_GROUPS groups in lines of 76 from a line's start,
  // the line feeds laid out by its own stores: ENCODER_STAGE_TEXT bytes a stage. Null where a
  // kernel has none; the encoder then lays out what encode_groups writes.
  void (*encode_lines)(const unsigned char* bytes, std::size_t stages, unsigned char* text);
};

// Every kernel in this build, whether this CPU runs it or not; the scalar reference first.
std::span<const kernel* const> all_kernels();
const kernel& scalar_kernel();
// The fastest kernel this CPU supports, or the one B90_KERNEL names, chosen on the first call.
const kernel& best_kernel();

}  // namespace b90
