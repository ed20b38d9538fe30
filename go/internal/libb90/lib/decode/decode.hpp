// Decoding base-90 group encoded text back into bytes, chunk by chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "format/format.hpp"

namespace b90 {

// A chunk holds at most this many bytes: the carry of an unfinished group, then new input.
inline constexpr std::size_t CHUNK_TEXT_SIZE = 10000;
// The bytes of one chunk; a full chunk of significant characters decodes to exactly this many.
inline constexpr std::size_t CHUNK_DATA_SIZE = CHUNK_TEXT_SIZE / GROUP_CHARS * GROUP_BYTES;

// The value of five significant characters, c[0] the least significant digit, modulo 2^32.
std::uint32_t decode_group(const unsigned char* chars);

// Decodes the `carry` characters (0 to 4) left when the input ends, padded with the digit 0.
// Writes carry - 1 bytes (none for 0 or 1) to `output` and returns that count.
std::size_t decode_final_group(const unsigned char* chars, std::size_t carry,
                               unsigned char* output);

// The two hot steps of a chunk. Every kernel gives the scalar one's results byte for byte; it
// reads and writes only inside the ranges named here.
struct decode_kernel {
  const char* name;
  bool (*is_supported)();  // by this CPU
  // Copies the significant characters of from[0, size) to to[0, ...), in order, and returns
  // their count. `to` is `from`, to compact in place, or `size` bytes apart from it, all of
  // which it may write.
  std::size_t (*compact)(const unsigned char* from, std::size_t size, unsigned char* to);
  // Decodes `groups` complete groups from chars[0, 5 * groups) into output[0, 4 * groups).
  // The output may overlap the characters if it starts no later than they do: each group is
  // read before its bytes are stored, and stores stay behind the loads of the next groups.
  void (*decode_groups)(const unsigned char* chars, std::size_t groups, unsigned char* output);
  // Decodes up to `stages` stages of text at `text`, STAGE_LINE_BYTES each, laid out as the
  // encoder writes lines of 76 from a line that starts with a group (any byte that is not a
  // digit standing for a line feed), straight from the lines into `output`, 4 * STAGE_GROUPS
  // bytes a stage; returns how many it decoded, stopping at the first stage not so laid out.
  // The output lies apart from the text, or at least 4 * STAGE_GROUPS bytes before it. Null
  // where a kernel has none.
  std::size_t (*decode_line_stages)(const unsigned char* text, std::size_t stages,
                                    unsigned char* output);
};

// What a stage of lines decodes to. Decoding in place, the line stages need the output to lie
// that far before the text; the output of a piece leaves that room LINE_STAGES_IN_PLACE_START
// bytes into it, as it trails the text by a fifth of every five digits. Text the line stages
// could take needs LINE_STAGES_WORTH_TRYING bytes: they may begin up to five lines in, and a
// stage of other lines fails on its line feeds, before it is decoded.
inline constexpr std::size_t STAGE_DATA_BYTES = STAGE_GROUPS * GROUP_BYTES;
inline constexpr std::size_t LINE_STAGES_IN_PLACE_START = 6 * STAGE_DATA_BYTES;
inline constexpr std::size_t LINE_STAGES_WORTH_TRYING = 2 * STAGE_LINE_BYTES;

// Every kernel in this build, whether this CPU runs it or not; the scalar reference first.
std::span<const decode_kernel* const> all_decode_kernels();
const decode_kernel& scalar_decode_kernel();
// The fastest kernel this CPU supports, chosen on the first call.
const decode_kernel& best_decode_kernel();

// Decodes `size` bytes of text at bytes[headroom, headroom + size) in place, behind the
// `carry` characters (0 to 4) of `carry_chars`: the bytes of every complete group go to
// bytes[0, ...) and their count is returned; the characters of an unfinished group go to
// `carry_chars` and `carry` becomes their count. Requires headroom >= 4.
std::size_t decode_in_place(const decode_kernel& kernel, unsigned char* bytes, std::size_t headroom,
                            std::size_t size, unsigned char* carry_chars, std::size_t& carry);

// Decodes `size` bytes of text at `text` behind the `carry` characters (0 to 4) of
// `carry_chars`, compacting it a chunk at a time into a buffer of its own, with no copy of the
// text: the bytes of every complete group go to `output` and their count is returned; the
// characters of an unfinished group go to `carry_chars` and `carry` becomes their count.
// `output` has `room` bytes, at least as many as the complete groups give; the stages of lines,
// whose bytes are stored before a stage is known to be sound, go only where they fit in it.
std::size_t decode_from(const decode_kernel& kernel, const unsigned char* text, std::size_t size,
                        unsigned char* carry_chars, std::size_t& carry, unsigned char* output,
                        std::size_t room);

// Decodes one chunk in place. `chunk` holds `carry` significant characters left over from the
// previous chunk, then `read_count` new bytes. Drops the skipped bytes, writes the bytes of every
// complete group to `output` and returns their count; the characters of an unfinished group
// move to the front of `chunk` and `carry` becomes their count (0 to 4).
// Requires carry + read_count <= CHUNK_TEXT_SIZE.
std::size_t decode_chunk(const decode_kernel& kernel, unsigned char* chunk, std::size_t& carry,
                         std::size_t read_count, unsigned char* output);

}  // namespace b90
