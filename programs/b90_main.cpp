// b90: encode, decode or check base-90 group text, with the options of a Unix codec tool.
#include <b90.h>
#include <getopt.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fd_io.hpp"
#include "stream_filters.hpp"

namespace {

using b90::stream_status;

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int USAGE_ERROR = 2;

const char HELP[] =
    "Usage: b90 [OPTION]... [FILE]...\n"
    "Encode FILEs as base-90 group text on standard output, or decode or check such text.\n"
    "With no FILE, or when FILE is -, read standard input; several FILEs are one stream.\n"
    "\n"
    "  (no option)        encode, lines of 76 characters\n"
    "  -d, --decode       decode (forgiving: every non-digit byte is skipped, as b90decode does)\n"
    "  -w, --wrap=COLS    encode with lines of COLS characters; 0 for one line without breaks\n"
    "  -c, --check        read the text, write nothing, and report whether it is exactly what the\n"
    "                     encoder writes (whitespace aside); on the first fault print where and "
    "why\n"
    "      --strict       decode, but stop at the first fault the check would report, with the\n"
    "                     same message, after writing only the bytes of the groups before it\n"
    "  -h, --help         print this help and exit\n"
    "  -V, --version      print the version and the kernel in use, and exit\n"
    "\n"
    "Exit status: 0 on success; 1 when an input could not be read, the output could not be\n"
    "written or a fault was found; 2 for a usage error.\n";

enum class job { encode, decode, check, strict };

struct settings {
  job task = job::encode;
  std::size_t line_length = b90::LINE_LENGTH;
};

// Ends a usage error, whose message is already out.
int try_help() {
  b90::print_error("Try 'b90 --help' for more information.\n");
  return USAGE_ERROR;
}

bool write_text(const char* text) {
  return b90::write_all(STANDARD_OUTPUT, text, std::strlen(text));
}

int write_error() {
  b90::print_error("b90: write error: %s\n", std::strerror(errno));
  return 1;
}

// A decimal count of columns, nothing else.
bool parse_columns(const char* text, std::size_t& columns) {
  if (*text == '\0') {
    return false;
  }
  std::size_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || value > (SIZE_MAX - 9) / 10) {
      return false;
    }
    value = value * 10 + static_cast<std::size_t>(*c - '0');
  }
  columns = value;
  return true;
}

enum { STRICT = 256 };
const option LONG_OPTIONS[] = {
    {"decode", no_argument, nullptr, 'd'},
    {"wrap", required_argument, nullptr, 'w'},
    {"check", no_argument, nullptr, 'c'},
    {"strict", no_argument, nullptr, STRICT},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The long option a word such as "--wr=8" names, by its full name or a prefix of it: nullptr
// for none, and `ambiguous` set when a prefix fits several.
const option* long_option_named(const char* word, bool& ambiguous) {
  const char* name = word + 2;
  const std::size_t length = std::strcspn(name, "=");
  const option* found = nullptr;
  ambiguous = false;
  for (const option* o = LONG_OPTIONS; o->name != nullptr; ++o) {
    if (std::strncmp(o->name, name, length) != 0) {
      continue;
    }
    if (o->name[length] == '\0') {
      ambiguous = false;
      return o;
    }
    ambiguous = found != nullptr;
    found = o;
  }
  return ambiguous ? nullptr : found;
}

// The message for an option getopt_long refused, worded as the GNU tools word it, naming the
// program b90 however it was started. `word` is the argument the refused option came in.
void report_bad_option(const char* word, int optopt_value, bool missing_argument) {
  const bool is_long = word[0] == '-' && word[1] == '-';
  if (!is_long || (optopt_value != 0 && std::strchr("dwchV", optopt_value) == nullptr &&
                   optopt_value != STRICT)) {
    if (missing_argument) {
      b90::print_error("b90: option requires an argument -- '%c'\n", optopt_value);
    } else {
      b90::print_error("b90: invalid option -- '%c'\n", optopt_value);
    }
    return;
  }
  bool ambiguous = false;
  const option* named = long_option_named(word, ambiguous);
  if (ambiguous) {
    b90::print_error("b90: option '%s' is ambiguous; possibilities:", word);
    const std::size_t length = std::strcspn(word + 2, "=");
    for (const option* o = LONG_OPTIONS; o->name != nullptr; ++o) {
      if (std::strncmp(o->name, word + 2, length) == 0) {
        b90::print_error(" '--%s'", o->name);
      }
    }
    b90::print_error("\n");
  } else if (named == nullptr) {
    b90::print_error("b90: unrecognized option '%s'\n", word);
  } else if (named->has_arg == required_argument) {
    b90::print_error("b90: option '--%s' requires an argument\n", named->name);
  } else {
    b90::print_error("b90: option '--%s' doesn't allow an argument\n", named->name);
  }
}

// Parses the options into `chosen`; returns -1 to go on with the files from `optind`, or the
// exit status.
int parse_options(int argc, char** argv, settings& chosen) {
  bool decode = false;
  bool check = false;
  bool strict = false;
  opterr = 0;  // the messages below name the program as b90, however it was started
  for (int option; (option = getopt_long(argc, argv, ":dw:chV", LONG_OPTIONS, nullptr)) != -1;) {
    switch (option) {
      case 'd':
        decode = true;
        break;
      case 'w':
        if (!parse_columns(optarg, chosen.line_length)) {
          b90::print_error("b90: invalid wrap size: '%s'\n", optarg);
          return try_help();
        }
        break;
      case 'c':
        check = true;
        break;
      case STRICT:
        strict = true;
        break;
      case 'h':
        return write_text(HELP) ? 0 : write_error();
      case 'V':
        // The version alone on the first line, for scripts; then the kernel the calls run on.
        return write_text("b90 ") && write_text(b90_version()) && write_text("\nkernel: ") &&
                       write_text(b90_kernel()) && write_text("\n")
                   ? 0
                   : write_error();
      default:
        // '?' or, for a missing argument, ':' (MinGW's getopt_long returns ':' for a stray
        // argument too, so the word itself tells which).
        report_bad_option(argv[optind - 1], optopt, option == ':');
        return try_help();
    }
  }
  if (check && (decode || strict)) {
    b90::print_error("b90: --check writes nothing, so it does not go with --decode or --strict\n");
    return try_help();
  }
  chosen.task = check ? job::check : strict ? job::strict : decode ? job::decode : job::encode;
  return -1;
}

// The stream of every input in turn, in one direction.
struct stream {
  b90::stream_buffers& buffers;
  int output;
  settings chosen;
  b90_encoder encoder;
  b90_decoder decoder;
  b90_checker checker;
  b90_check_result fault;

  stream_status read_input(int input) {
    switch (chosen.task) {
      case job::encode:
        return b90::encode_input(buffers, encoder, chosen.line_length, input, output);
      case job::decode:
        return b90::decode_input(buffers, decoder, input, output);
      case job::check:
        return b90::check_input(buffers, checker, nullptr, input, output, fault);
      case job::strict:
        return b90::check_input(buffers, checker, &decoder, input, output, fault);
    }
    return stream_status::done;
  }

  stream_status end() {
    switch (chosen.task) {
      case job::encode:
        return b90::encode_end(buffers, encoder, output);
      case job::decode:
        return b90::decode_end(buffers, decoder, output);
      case job::check:
        return b90::check_end(buffers, checker, nullptr, output, fault);
      case job::strict:
        return b90::check_end(buffers, checker, &decoder, output, fault);
    }
    return stream_status::done;
  }
};

// "b90: PATH:LINE:COLUMN: why (offset N)", in the file the fault lies in.
void report_fault(const b90_check_result& fault, const b90::input_start* starts, int opened) {
  const b90::placed_fault placed =
      b90::place_fault(fault, std::span(starts, static_cast<std::size_t>(opened)));
  b90::print_error("b90: %s:%llu:%llu: %s (offset %llu)\n", placed.name,
                   static_cast<unsigned long long>(placed.line),
                   static_cast<unsigned long long>(placed.column), b90_fault_message(fault.fault),
                   static_cast<unsigned long long>(placed.offset));
}

}  // namespace

int main(int argc, char** argv) {
  b90::set_binary_mode(STANDARD_OUTPUT);
  if (b90_kernel() == nullptr) {
    b90::print_error(
        "b90: B90_KERNEL names no kernel: '%s' (the kernels are scalar, sse4.1, avx2, avx512, "
        "neon and simd128)\n",
        b90::kernel_named());
    return USAGE_ERROR;
  }
  settings chosen;
  if (const int status = parse_options(argc, argv, chosen); status >= 0) {
    return status;
  }
  static char dash[] = "-";
  char* standard_input[] = {dash};
  char** names = optind < argc ? argv + optind : standard_input;
  const int count = optind < argc ? argc - optind : 1;
  auto* starts = static_cast<b90::input_start*>(
      std::calloc(static_cast<std::size_t>(count), sizeof(b90::input_start)));
  if (starts == nullptr) {
    b90::print_error("b90: %s\n", std::strerror(ENOMEM));
    return 1;
  }

  // Allocated once for the program's life, outside the stack.
  static b90::stream_buffers buffers;
  stream s{buffers, STANDARD_OUTPUT, chosen, {}, {}, {}, {}};
  b90_encoder_init(&s.encoder, chosen.line_length);
  b90_decoder_init(&s.decoder);
  b90_checker_init(&s.checker);
  b90::enlarge_if_pipe(STANDARD_OUTPUT);

  // The check writes nothing, so it may read the file it writes to.
  const bool writes_output = chosen.task != job::check;
  int status = 0;
  stream_status last = stream_status::done;
  int opened = 0;
  for (int i = 0; i < count && last == stream_status::done; ++i) {
    const char* name = names[i];
    starts[i] = b90::start_of_input(s.checker, name);
    opened = i + 1;
    const bool is_standard_input = std::strcmp(name, "-") == 0;
    if (is_standard_input && chosen.task == job::encode) {
      b90::set_binary_mode(STANDARD_INPUT);
    }
    const int input = is_standard_input ? STANDARD_INPUT : b90::open_input(name);
    if (input < 0) {
      b90::print_error("b90: %s: %s\n", name, std::strerror(errno));
      status = 1;
      continue;
    }
    if (writes_output && input != STANDARD_OUTPUT &&
        b90::reads_own_output(input, STANDARD_OUTPUT)) {
      b90::print_error("b90: %s: input file is output file\n", name);
      status = 1;
    } else {
      b90::enlarge_if_pipe(input);
      last = s.read_input(input);
    }
    const int reason = errno;
    if (last == stream_status::unreadable || last == stream_status::read_failed) {
      b90::print_error("b90: %s: %s\n", name, std::strerror(reason));
      status = 1;
    }
    if (!is_standard_input) {
      b90::close_input(input);
    }
    // An input that gave nothing leaves the stream as it was; one that failed part-way ends it.
    if (last == stream_status::unreadable) {
      last = stream_status::done;
    }
  }
  if (last == stream_status::done) {
    last = s.end();
  }
  if (last == stream_status::write_failed) {
    status = write_error();
  }
  if (last == stream_status::fault_found) {
    report_fault(s.fault, starts, opened);
    status = 1;
  }
  std::free(starts);
  return status;
}
