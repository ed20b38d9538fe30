// The codec over one instance of the module. The module's buffers take one piece of input at a
// time; each stream object keeps its state in bytes of its own and lends them to the module for
// one call, so objects never share state and a call never reaches memory outside the buffers.
function createCodec(instance, requestedKernel) {
  const wasm = instance.exports;
  const FAULT_KINDS = [null, "group_overflow", "lone_character", "final_group_overflow",
                       "not_whitespace"];
  const LINE_LENGTH = 76;
  // The module allocates nothing, so its memory never grows and these views stay valid.
  const heap = new Uint8Array(wasm.memory.buffer);
  const DATA = wasm.data();
  const DATA_SIZE = wasm.data_size();
  const TEXT = wasm.text();
  const DECODED = wasm.decoded();
  const STATE = wasm.state_bytes();
  const STATE_SIZE = wasm.state_size();
  const faultFields = new Float64Array(wasm.memory.buffer, wasm.fault(), 4);
  // Text a piece: its bytes decode in place to at most DATA_SIZE bytes, and the check and the
  // decoder take the same pieces.
  const TEXT_PIECE = DATA_SIZE;
  const utf8 = new TextEncoder();
  const ascii = new TextDecoder();

  // The string of heap[start, end), ASCII: Node's Buffer makes it faster than TextDecoder.
  const nodeHeap = typeof Buffer === "function" ? Buffer.from(wasm.memory.buffer) : null;
  const asciiString = nodeHeap !== null
    ? (start, end) => nodeHeap.toString("latin1", start, end)
    : (start, end) => ascii.decode(heap.subarray(start, end));

  function cString(address) {
    let end = address;
    while (heap[end] !== 0) end++;
    return ascii.decode(heap.subarray(address, end));
  }

  if (requestedKernel) {
    const room = wasm.kernel_request_size();
    const name = utf8.encode(requestedKernel);
    if (name.length < room) heap.set(name, wasm.kernel_request());
    if (name.length >= room || wasm.kernel() === 0) {
      throw new Error(`B90_KERNEL names no kernel of this module: "${requestedKernel}"`);
    }
  }
  const version = cString(wasm.version());
  const kernel = cString(wasm.kernel());

  // The bytes of `data`, any ArrayBufferView or ArrayBuffer, without a copy.
  function bytesOf(data, what) {
    if (ArrayBuffer.isView(data)) {
      return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    }
    if (data instanceof ArrayBuffer ||
        (typeof SharedArrayBuffer === "function" && data instanceof SharedArrayBuffer)) {
      return new Uint8Array(data);
    }
    throw new TypeError(`${what} must be an ArrayBuffer or an ArrayBufferView, not ${typeName(data)}`);
  }

  function typeName(value) {
    if (value === null) return "null";
    if (typeof value === "object") return value.constructor?.name ?? "an object";
    return typeof value;
  }

  // Text as bytes, one per UTF-16 code unit, so that offsets into the bytes are offsets into
  // the string: every code unit outside ASCII becomes 0xFF, a byte that is no digit and no
  // whitespace, as the code unit is neither.
  function textOf(text) {
    if (typeof text === "string") return text;
    return bytesOf(text, "text");
  }

  // Copies input[start, end) to the module's text buffer.
  function putText(input, start, end) {
    const count = end - start;
    const target = heap.subarray(TEXT, TEXT + count);
    if (typeof input !== "string") {
      target.set(input.subarray(start, end));
      return count;
    }
    const { read, written } = utf8.encodeInto(input.slice(start, end), target);
    if (read !== count || written !== count) {
      for (let i = 0; i < count; i++) {
        const unit = input.charCodeAt(start + i);
        target[i] = unit < 0x80 ? unit : 0xff;
      }
    }
    return count;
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

  function succeeded(written) {
    // The buffers are sized for every piece, so only a state out of order fails.
    if (written < 0) throw new Error("b90: the module refused a call it should take");
    return written;
  }

  // The state of one stream, lent to the module for each call.
  class StreamState {
    #bytes = new Uint8Array(STATE_SIZE);
    #finished = false;

    constructor(init) {
      init();
      this.#bytes.set(heap.subarray(STATE, STATE + STATE_SIZE));
    }

    // Runs `call` on this state; finishing ends the stream.
    run(call, finishing) {
      if (this.#finished) throw new Error("the stream is already finished");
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

  function encodePieces(state, data, pieces) {
    for (let start = 0; start < data.length; start += DATA_SIZE) {
      const end = Math.min(start + DATA_SIZE, data.length);
      heap.set(data.subarray(start, end), DATA);
      const written = succeeded(state.run(() => wasm.encoder_update(end - start)));
      if (written > 0) pieces.push(asciiString(TEXT, TEXT + written));
    }
  }

  function finishEncoding(state, pieces) {
    const written = succeeded(state.run(() => wasm.encoder_finish(), true));
    if (written > 0) pieces.push(asciiString(TEXT, TEXT + written));
  }

  function encode(data, options) {
    const bytes = bytesOf(data, "data");
    const lineLength = lineLengthOf(options);
    const state = new StreamState(() => wasm.encoder_init(lineLength));
    const pieces = [];
    encodePieces(state, bytes, pieces);
    finishEncoding(state, pieces);
    return pieces.join("");
  }

  class Encoder {
    #state;

    constructor(options) {
      const lineLength = lineLengthOf(options);
      this.#state = new StreamState(() => wasm.encoder_init(lineLength));
    }

    update(data) {
      const bytes = bytesOf(data, "data");
      this.#state.ensureOpen();
      const pieces = [];
      encodePieces(this.#state, bytes, pieces);
      return pieces.join("");
    }

    finish() {
      const pieces = [];
      finishEncoding(this.#state, pieces);
      return pieces.join("");
    }
  }

  // --- Decoding ---

  // Decodes text[0, length) into `output` from `at`; returns the new end of the output.
  function decodePieces(state, text, output, at) {
    for (let start = 0; start < text.length; start += TEXT_PIECE) {
      const count = putText(text, start, Math.min(start + TEXT_PIECE, text.length));
      const written = succeeded(state.run(() => wasm.decoder_update(count)));
      output.set(heap.subarray(DECODED, DECODED + written), at);
      at += written;
    }
    return at;
  }

  function finishDecoding(state, output, at) {
    const written = succeeded(state.run(() => wasm.decoder_finish(), true));
    output.set(heap.subarray(DATA, DATA + written), at);
    return at + written;
  }

  // How many digits text[0, length) holds: counted first, so that the output is allocated at
  // its exact size and written once.
  function countDigits(text) {
    let digits = 0;
    for (let start = 0; start < text.length; start += TEXT_PIECE) {
      digits += wasm.digits(putText(text, start, Math.min(start + TEXT_PIECE, text.length)));
    }
    return digits;
  }

  // The bytes of `digits` digits: four a group, and k - 1 for a last group of k.
  function decodedSize(digits) {
    return Math.floor(digits / 5) * 4 + Math.max(0, (digits % 5) - 1);
  }

  function decode(text) {
    const input = textOf(text);
    const state = new StreamState(() => wasm.decoder_init());
    const output = new Uint8Array(decodedSize(countDigits(input)));
    finishDecoding(state, output, decodePieces(state, input, output, 0));
    return output;
  }

  class Decoder {
    #state;
    // Of the unfinished group, which the decoder holds: the digits so far, modulo 5.
    #carry = 0;

    constructor() {
      this.#state = new StreamState(() => wasm.decoder_init());
    }

    update(text) {
      const input = textOf(text);
      this.#state.ensureOpen();
      const digits = this.#carry + countDigits(input);
      this.#carry = digits % 5;
      const output = new Uint8Array(Math.floor(digits / 5) * 4);
      decodePieces(this.#state, input, output, 0);
      return output;
    }

    finish() {
      const output = new Uint8Array(decodedSize(this.#carry));
      finishDecoding(this.#state, output, 0);
      return output;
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

  // Checks text[0, length); returns whether a fault is already certain.
  function checkPieces(state, text) {
    for (let start = 0; start < text.length; start += TEXT_PIECE) {
      const count = putText(text, start, Math.min(start + TEXT_PIECE, text.length));
      if (state.run(() => wasm.checker_update(count)) !== 0) return true;
    }
    return false;
  }

  function check(text) {
    const input = textOf(text);
    const state = new StreamState(() => wasm.checker_init());
    checkPieces(state, input);
    return faultOf(state.run(() => wasm.checker_finish(), true));
  }

  class Checker {
    #state;
    #verdict = undefined;

    constructor() {
      this.#state = new StreamState(() => wasm.checker_init());
    }

    update(text) {
      const input = textOf(text);
      if (this.#verdict !== undefined) throw new Error("the stream is already finished");
      checkPieces(this.#state, input);
    }

    // The verdict on the whole text; asked again, the same.
    finish() {
      if (this.#verdict === undefined) {
        this.#verdict = faultOf(this.#state.run(() => wasm.checker_finish(), true));
      }
      return this.#verdict === null ? null : { ...this.#verdict };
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
