// The codec over one instance of the module. The module's buffers take one piece of input at a
// time. A one-shot call runs to its end before any other begins, so it works on the module's
// own state and buffers, with no object of its own; each stream object keeps its state in bytes
// of its own and lends them to the module for one call, so objects never share state. No call
// reaches memory outside the buffers.
function createCodec(instance, requestedKernel) {
  const wasm = instance.exports;
  const FAULT_KINDS = [null, "group_overflow", "lone_character", "final_group_overflow",
                       "not_whitespace"];
  // The kernels of every build of the library; B90_KERNEL may name any of them.
  const KERNEL_NAMES = ["scalar", "sse4.1", "avx2", "avx512", "neon", "simd128"];
  const LINE_LENGTH = 76;
  // The longest string V8 makes, in code units; the other engines' are longer.
  const MAX_STRING_LENGTH = 2 ** 29 - 24;
  // The module allocates nothing, so its memory never grows and these views stay valid.
  const heap = new Uint8Array(wasm.memory.buffer);
  const DATA = wasm.data();
  const DATA_SIZE = wasm.data_size();
  const TEXT = wasm.text();
  const DECODED = wasm.decoded();
  const STATE = wasm.state_bytes();
  const STATE_SIZE = wasm.state_size();
  const faultFields = new Float64Array(wasm.memory.buffer, wasm.fault(), 4);
  // Text a piece, in code units or bytes: it decodes to at most DATA_SIZE bytes, and the check
  // and the decoder take the same pieces.
  const TEXT_PIECE = DATA_SIZE;
  const utf8 = new TextEncoder();
  const ascii = new TextDecoder();

  // Below these sizes plain JavaScript beats a call into the module (`node
  // bench/javascript_bench.mjs --thresholds` measures both): data bytes to encode, code units or
  // bytes of text to decode, and code units of text copied by a loop rather than by a native
  // write.
  const SMALL_DATA = 48;
  const SMALL_TEXT = 40;
  const SHORT_COPY = 40;

  // Node's Buffer over the module's memory moves ASCII between it and strings faster than
  // TextEncoder and TextDecoder.
  const nodeHeap = typeof Buffer === "function" &&
    ["latin1Slice", "latin1Write", "ucs2Write"].every((name) => typeof Buffer.prototype[name] === "function")
    ? Buffer.from(wasm.memory.buffer) : null;
  const asciiString = nodeHeap !== null
    ? (start, end) => nodeHeap.latin1Slice(start, end)
    : (start, end) => ascii.decode(heap.subarray(start, end));
  // Whether a string holds a code unit above 0xFF: V8 answers at once for a string it keeps one
  // byte a unit.
  const WIDE = /[^\0-\xff]/;

  function cString(address) {
    let end = address;
    while (heap[end] !== 0) end++;
    return ascii.decode(heap.subarray(address, end));
  }

  if (requestedKernel) {
    // What the library reads as B90_KERNEL; a name longer than its room, or with a NUL in it,
    // is no kernel's.
    const room = wasm.kernel_request_size();
    const name = utf8.encode(requestedKernel);
    const fits = name.length < room && !name.includes(0);
    if (fits) heap.set(name, wasm.kernel_request());
    if (!fits || wasm.kernel() === 0) {
      throw new Error(`B90_KERNEL names no kernel: '${requestedKernel}' (the kernels are ` +
                      `${KERNEL_NAMES.slice(0, -1).join(", ")} and ${KERNEL_NAMES.at(-1)})`);
    }
  }
  const version = cString(wasm.version());
  const kernel = cString(wasm.kernel());

  function typeName(value) {
    if (value === null) return "null";
    if (typeof value === "object") return value.constructor?.name ?? "an object";
    return typeof value;
  }

  function isSharedBuffer(buffer) {
    return typeof SharedArrayBuffer === "function" && buffer instanceof SharedArrayBuffer;
  }

  // The built-in accessors of views and buffers: a property of an object's own, or a prototype
  // it was given, cannot change what they read.
  const accessor = (prototype, name) => Object.getOwnPropertyDescriptor(prototype, name).get;
  const typedArrayPrototype = Object.getPrototypeOf(Uint8Array.prototype);
  const arrayLength = accessor(typedArrayPrototype, "length");
  const arrayBuffer = accessor(typedArrayPrototype, "buffer");
  const arrayOffset = accessor(typedArrayPrototype, "byteOffset");
  const arrayByteLength = accessor(typedArrayPrototype, "byteLength");
  const viewBuffer = accessor(DataView.prototype, "buffer");
  const viewOffset = accessor(DataView.prototype, "byteOffset");
  const viewByteLength = accessor(DataView.prototype, "byteLength");
  const bufferByteLength = accessor(ArrayBuffer.prototype, "byteLength");
  const sharedByteLength = typeof SharedArrayBuffer === "function"
    ? accessor(SharedArrayBuffer.prototype, "byteLength") : null;

  // A view of our own of the bytes of `data`, any ArrayBufferView or ArrayBuffer, without a
  // copy, at the length it has now: a view that follows a growable SharedArrayBuffer would
  // follow it as another thread grows it.
  function bytesOf(data, expected) {
    if (ArrayBuffer.isView(data)) {
      // A DataView or a typed array; an accessor throws TypeError for the other.
      return data instanceof DataView
        ? new Uint8Array(viewBuffer.call(data), viewOffset.call(data), viewByteLength.call(data))
        : new Uint8Array(arrayBuffer.call(data), arrayOffset.call(data), arrayByteLength.call(data));
    }
    if (data instanceof ArrayBuffer) return new Uint8Array(data, 0, bufferByteLength.call(data));
    if (isSharedBuffer(data)) return new Uint8Array(data, 0, sharedByteLength.call(data));
    throw new TypeError(`${expected}, not ${typeName(data)}`);
  }

  // Text as given: a string, read one byte per UTF-16 code unit so that offsets into the bytes
  // are offsets into the string, or bytes.
  function textOf(text) {
    if (typeof text === "string") return text;
    return bytesOf(text, "text must be a string, an ArrayBuffer or an ArrayBufferView");
  }

  function dataOf(data) {
    return bytesOf(data, "data must be an ArrayBuffer or an ArrayBufferView");
  }

  // Copies text[start, start + count), count up to TEXT_PIECE, to the module's text buffer. A
  // code unit outside ASCII becomes a byte past ASCII, which is no digit and no whitespace, as
  // the code unit is neither.
  function putText(text, start, count) {
    if (typeof text !== "string") {
      if (count < SHORT_COPY) {
        for (let i = 0; i < count; i++) heap[TEXT + i] = text[start + i];
      } else {
        heap.set(text.subarray(start, start + count), TEXT);
      }
      return;
    }
    if (count < SHORT_COPY) {
      for (let i = 0; i < count; i++) {
        const unit = text.charCodeAt(start + i);
        heap[TEXT + i] = unit < 0x80 ? unit : 0xff;
      }
      return;
    }
    const piece = count === text.length ? text : text.slice(start, start + count);
    if (nodeHeap !== null) {
      // Latin-1 bytes past ASCII are, like the units they come from, no digit and no space.
      if (!WIDE.test(piece)) {
        nodeHeap.latin1Write(piece, TEXT, count);
      } else {
        nodeHeap.ucs2Write(piece, TEXT, 2 * count);
        wasm.narrow(count);
      }
      return;
    }
    const { read, written } = utf8.encodeInto(piece, heap.subarray(TEXT, TEXT + count));
    if (read !== count || written !== count) {
      for (let i = 0; i < count; i++) {
        const unit = piece.charCodeAt(i);
        heap[TEXT + i] = unit < 0x80 ? unit : 0xff;
      }
    }
  }

  function lineLengthOf(options) {
    if (options === undefined) return LINE_LENGTH;
    if (options === null || typeof options !== "object") {
      throw new TypeError(`options must be an object, not ${typeName(options)}`);
    }
    const { lineLength = LINE_LENGTH } = options;
    if (!Number.isSafeInteger(lineLength) || lineLength < 0) {
      throw new RangeError(`lineLength must be a non-negative safe integer, not ${String(lineLength)}`);
    }
    // No text in memory has as many characters as a 32-bit line holds: a longer line is the same.
    return Math.min(lineLength, 0xffffffff);
  }

  // The module has one state and one set of buffers, and a call holds them from its first write
  // to its last read. Nothing of the caller's runs meanwhile unless the caller has replaced a
  // built-in that a call uses (a method of String, of typed arrays or of Buffer): a call of
  // ours begun from there is refused before it touches them, as it would wreck the one it
  // interrupts. Arguments are read, with any getter of theirs, before a call holds them.
  let busy = false;
  function hold() {
    if (busy) throw new Error("b90: a call began in the middle of another, from a replaced built-in");
    busy = true;
  }

  function succeeded(written) {
    // The buffers are sized for every piece, so only a state out of order fails.
    if (written < 0) throw new Error("b90: the module refused a call it should take");
    return written;
  }

  // The characters the encoder writes for `size` bytes: five a group, k + 1 for a last group of
  // k, and a line feed ending each line.
  function encodedLength(size, lineLength) {
    const rest = size % 4;
    const chars = (size - rest) / 4 * 5 + (rest === 0 ? 0 : rest + 1);
    return lineLength === 0 ? chars : chars + Math.ceil(chars / lineLength);
  }

  function ensureStringFits(length, what) {
    if (length > MAX_STRING_LENGTH) {
      throw new RangeError(`${what}: the text would be ${length} characters, and a string holds ` +
                           `at most ${MAX_STRING_LENGTH}; encode it in pieces with Encoder or ` +
                           "EncoderStream");
    }
  }

  // The state of one stream, lent to the module for each call.
  class StreamState {
    #bytes = new Uint8Array(STATE_SIZE);
    #finished = false;

    constructor(init) {
      hold();
      try {
        init();
        this.#bytes.set(heap.subarray(STATE, STATE + STATE_SIZE));
      } finally {
        busy = false;
      }
    }

    // Runs `call` on this state; finishing ends the stream.
    run(call, finishing) {
      this.ensureOpen();
      heap.set(this.#bytes, STATE);
      const result = call();
      this.#bytes.set(heap.subarray(STATE, STATE + STATE_SIZE));
      if (finishing) this.#finished = true;
      return result;
    }

    // Throws if the stream is finished: before an update looks at its input.
    ensureOpen() {
      if (this.#finished) throw new Error("the stream is already finished");
    }
  }

  // --- Encoding ---

  // encode's answer in plain JavaScript, written to the module's text buffer: the group
  // arithmetic of the module's scalar kernel.
  function encodeSmall(bytes, size, lineLength) {
    // Each line ends after `line` characters; one line never does, as no small text is as long.
    const line = lineLength === 0 || lineLength > 0x7fffffff ? 0x7fffffff : lineLength;
    let at = TEXT;
    let column = 0;
    let i = 0;
    for (; i + 4 <= size; i += 4) {
      // value = low + 8100 * (middle + 8100 * top), low and middle below 8100: each is two
      // digits, its tens found by a multiplication, exact below 8100.
      const value = (bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16) + bytes[i + 3] * 0x1000000;
      const high = Math.floor(value / 8100);
      const low = value - high * 8100;
      const top = Math.floor(high / 8100);
      const middle = high - top * 8100;
      const lowTen = (low * 46604) >>> 22;
      const middleTen = (middle * 46604) >>> 22;
      if (column + 5 < line) {
        heap[at] = 33 + low - lowTen * 90;
        heap[at + 1] = 33 + lowTen;
        heap[at + 2] = 33 + middle - middleTen * 90;
        heap[at + 3] = 33 + middleTen;
        heap[at + 4] = 33 + top;
        at += 5;
        column += 5;
        continue;
      }
      // A line ends within the group.
      let rest = value;
      for (let k = 0; k < 5; k++) {
        const next = Math.floor(rest / 90);
        heap[at++] = 33 + rest - next * 90;
        rest = next;
        if (++column === line) {
          heap[at++] = 10;
          column = 0;
        }
      }
    }
    if (i < size) {
      // A last group of k bytes is its k + 1 lowest digits.
      let rest = 0;
      for (let j = size - 1; j >= i; j--) rest = rest * 256 + bytes[j];
      for (let j = i; j <= size; j++) {
        const next = Math.floor(rest / 90);
        heap[at++] = 33 + rest - next * 90;
        rest = next;
        if (++column === line) {
          heap[at++] = 10;
          column = 0;
        }
      }
    }
    if (column > 0 && lineLength !== 0) heap[at++] = 10;
    return asciiString(TEXT, at);
  }

  // Encodes the data in the module's data buffer as one piece of a stream, and returns the
  // length of the text written to its text buffer.
  function encodePieces(state, bytes, take) {
    const size = bytes.length;
    for (let start = 0; start < size; start += DATA_SIZE) {
      const end = Math.min(start + DATA_SIZE, size);
      heap.set(bytes.subarray(start, end), DATA);
      const written = succeeded(state === null ? wasm.encoder_update(end - start)
        : state.run(() => wasm.encoder_update(end - start)));
      if (written > 0) take(written);
    }
  }

  // Where a large encode gathers its text before it becomes a string: kept until the task that
  // made it ends, so that large encodes one after another make it once. A fresh buffer of that
  // size costs its page faults, about as much as the encoding.
  let staging = null;
  function stagingFor(length) {
    if (staging !== null && staging.length >= length) return staging;
    if (typeof setTimeout !== "function") return Buffer.allocUnsafeSlow(length);
    if (staging === null) setTimeout(() => { staging = null; }, 0).unref?.();
    staging = Buffer.allocUnsafeSlow(length);
    return staging;
  }

  // A string of `length` characters from pieces of the module's text buffer, copied as they
  // come into one buffer of that size and made a string once.
  function textCollector(length) {
    if (nodeHeap === null) {
      const pieces = [];
      return { take: (written) => pieces.push(asciiString(TEXT, TEXT + written)),
               string: () => pieces.join("") };
    }
    const whole = stagingFor(length);
    let at = 0;
    return {
      take(written) {
        whole.set(heap.subarray(TEXT, TEXT + written), at);
        at += written;
      },
      string: () => whole.latin1Slice(0, at),
    };
  }

  function encode(data, options) {
    // A Uint8Array needs no view of our own: small data is read once, byte by byte, and the
    // built-in set reads a view's own bytes, whatever properties it has.
    if (options === undefined && data instanceof Uint8Array) {
      const size = arrayLength.call(data);
      if (size <= DATA_SIZE) {
        hold();
        try {
          if (size < SMALL_DATA) return encodeSmall(data, size, LINE_LENGTH);
          heap.set(data, DATA);
          return asciiString(TEXT, TEXT + succeeded(wasm.encode(size, LINE_LENGTH)));
        } finally {
          busy = false;
        }
      }
    }
    // The options first: their getters could resize the data's buffer.
    const lineLength = lineLengthOf(options);
    const bytes = dataOf(data);
    const size = bytes.length;
    const length = encodedLength(size, lineLength);
    ensureStringFits(length, "encode");
    hold();
    try {
      if (size < SMALL_DATA) return encodeSmall(bytes, size, lineLength);
      if (size <= DATA_SIZE) {
        heap.set(bytes, DATA);
        return asciiString(TEXT, TEXT + succeeded(wasm.encode(size, lineLength)));
      }
      wasm.encoder_init(lineLength);
      const text = textCollector(length);
      encodePieces(null, bytes, text.take);
      text.take(succeeded(wasm.encoder_finish()));
      return text.string();
    } finally {
      busy = false;
    }
  }

  class Encoder {
    #state;
    #lineLength;

    constructor(options) {
      const lineLength = lineLengthOf(options);
      this.#lineLength = lineLength;
      this.#state = new StreamState(() => wasm.encoder_init(lineLength));
    }

    update(data) {
      const bytes = dataOf(data);
      this.#state.ensureOpen();
      // The most an update writes: its groups and a carried one, and the line feeds among them.
      ensureStringFits(encodedLength(bytes.length + 3, this.#lineLength), "Encoder.update");
      hold();
      try {
        const pieces = [];
        encodePieces(this.#state, bytes, (written) => pieces.push(asciiString(TEXT, TEXT + written)));
        return pieces.length === 1 ? pieces[0] : pieces.join("");
      } finally {
        busy = false;
      }
    }

    finish() {
      hold();
      try {
        const written = succeeded(this.#state.run(() => wasm.encoder_finish(), true));
        return asciiString(TEXT, TEXT + written);
      } finally {
        busy = false;
      }
    }
  }

  // --- Decoding ---

  // Bytes that small text decodes to, built before they are copied once into their result.
  const smallBytes = new Uint8Array(SMALL_TEXT);

  // decode's answer in plain JavaScript: each code unit or byte read once, as the module reads
  // it, so a buffer that another thread writes meanwhile still gives the decoding of what was
  // read.
  function decodeSmall(text, size) {
    const isString = typeof text === "string";
    let at = 0;
    let value = 0;
    let weight = 1;
    let digits = 0;
    for (let i = 0; i < size; i++) {
      const digit = (isString ? text.charCodeAt(i) : text[i]) - 33;
      if (digit >= 0 && digit < 90) {
        value += digit * weight;
        weight *= 90;
        if (++digits === 5) {
          // A group above 2^32 - 1 keeps its low 32 bits.
          const group = value >>> 0;
          smallBytes[at] = group;
          smallBytes[at + 1] = group >>> 8;
          smallBytes[at + 2] = group >>> 16;
          smallBytes[at + 3] = group >>> 24;
          at += 4;
          value = 0;
          weight = 1;
          digits = 0;
        }
      }
    }
    // A last group of k digits is k - 1 bytes; a lone digit is none.
    const group = value >>> 0;
    for (let k = 0; k < digits - 1; k++) smallBytes[at++] = group >>> (8 * k);
    return smallBytes.slice(0, at);
  }

  // Decodes text[0, text.length) through `update`, which decodes the piece in the text buffer
  // and leaves its bytes at DECODED, and then `finish`, if given, which leaves the last group's
  // at DATA. `carry` digits of an unfinished group come before the text. The digits are counted
  // first, so that the output is made once at its size; but bytes that another thread may write
  // meanwhile are read once, into room for the most they can hold, cut to what they held.
  function decodePieces(text, carry, update, finish) {
    const size = text.length;
    const readOnce = typeof text !== "string" && isSharedBuffer(text.buffer);
    let length;
    if (readOnce) {
      length = Math.floor((carry + size) / 5) * 4 + (finish === null ? 0 : 3);
    } else {
      let digits = carry;
      for (let start = 0; start < size; start += TEXT_PIECE) {
        const count = Math.min(TEXT_PIECE, size - start);
        putText(text, start, count);
        digits += wasm.digits(count);
      }
      length = Math.floor(digits / 5) * 4 + (finish === null ? 0 : Math.max(0, (digits % 5) - 1));
    }
    const output = new Uint8Array(length);
    let at = 0;
    for (let start = 0; start < size; start += TEXT_PIECE) {
      const count = Math.min(TEXT_PIECE, size - start);
      putText(text, start, count);
      const written = succeeded(update(count));
      output.set(heap.subarray(DECODED, DECODED + written), at);
      at += written;
    }
    if (finish !== null) {
      const written = succeeded(finish());
      output.set(heap.subarray(DATA, DATA + written), at);
      at += written;
    }
    return at === length ? output : output.slice(0, at);
  }

  function decode(text) {
    // A string, or a short Uint8Array, is read as it is; anything else through a view of our own.
    let input = text;
    let size = typeof text === "string" ? text.length
      : text instanceof Uint8Array ? arrayLength.call(text) : SMALL_TEXT;
    if (typeof text !== "string" && size >= SMALL_TEXT) {
      input = textOf(text);
      size = input.length;
    }
    hold();
    try {
      if (size < SMALL_TEXT) return decodeSmall(input, size);
      if (size <= TEXT_PIECE) {
        putText(input, 0, size);
        const written = succeeded(wasm.decode(size));
        return heap.slice(DATA, DATA + written);
      }
      wasm.decoder_init();
      return decodePieces(input, 0, wasm.decoder_update, wasm.decoder_finish);
    } finally {
      busy = false;
    }
  }

  class Decoder {
    #state;

    constructor() {
      this.#state = new StreamState(() => wasm.decoder_init());
    }

    update(text) {
      const input = textOf(text);
      this.#state.ensureOpen();
      const size = input.length;
      hold();
      try {
        if (size <= TEXT_PIECE) {
          putText(input, 0, size);
          const written = succeeded(this.#state.run(() => wasm.decoder_update(size)));
          return heap.slice(DECODED, DECODED + written);
        }
        const state = this.#state;
        const carry = state.run(() => wasm.decoder_carry());
        return decodePieces(input, carry, (count) => state.run(() => wasm.decoder_update(count)),
                             null);
      } finally {
        busy = false;
      }
    }

    finish() {
      hold();
      try {
        const written = succeeded(this.#state.run(() => wasm.decoder_finish(), true));
        return heap.slice(DATA, DATA + written);
      } finally {
        busy = false;
      }
    }
  }

  // --- The check ---

  function faultOf(kind) {
    if (kind === 0) return null;
    return {
      kind: FAULT_KINDS[kind],
      offset: faultFields[1],
      line: faultFields[2],
      column: faultFields[3],
    };
  }

  // Checks text[0, length) through `update`; stops once a fault is certain.
  function checkPieces(text, update) {
    for (let start = 0; start < text.length; start += TEXT_PIECE) {
      const count = Math.min(TEXT_PIECE, text.length - start);
      putText(text, start, count);
      if (update(count) !== 0) return;
    }
  }

  function check(text) {
    const input = textOf(text);
    hold();
    try {
      if (input.length <= TEXT_PIECE) {
        putText(input, 0, input.length);
        return faultOf(wasm.check(input.length));
      }
      wasm.checker_init();
      checkPieces(input, wasm.checker_update);
      return faultOf(wasm.checker_finish());
    } finally {
      busy = false;
    }
  }

  class Checker {
    #state;

    constructor() {
      this.#state = new StreamState(() => wasm.checker_init());
    }

    update(text) {
      const input = textOf(text);
      this.#state.ensureOpen();
      const state = this.#state;
      hold();
      try {
        checkPieces(input, (count) => state.run(() => wasm.checker_update(count)));
      } finally {
        busy = false;
      }
    }

    // The verdict on the whole text; it ends the stream, as the other finishes do.
    finish() {
      hold();
      try {
        return faultOf(this.#state.run(() => wasm.checker_finish(), true));
      } finally {
        busy = false;
      }
    }
  }

  // --- Streams ---

  // A TransformStream's transformer over a stream object: each chunk through its update, the
  // end through its finish; empty results are not passed on.
  function transformerOf(stream) {
    return {
      transform(chunk, controller) {
        const result = stream.update(chunk);
        if (result.length > 0) controller.enqueue(result);
      },
      flush(controller) {
        const result = stream.finish();
        if (result.length > 0) controller.enqueue(result);
      },
    };
  }

  class EncoderStream extends TransformStream {
    constructor(options) {
      super(transformerOf(new Encoder(options)));
    }
  }

  class DecoderStream extends TransformStream {
    constructor() {
      super(transformerOf(new Decoder()));
    }
  }

  return { version, kernel, encode, decode, check, Encoder, Decoder, Checker, EncoderStream,
           DecoderStream };
}
