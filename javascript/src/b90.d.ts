// The base-90 group encoding: five printable characters, "!" to "z", for every four bytes.

/** Bytes: any ArrayBufferView (its bytes, whatever its element type) or an ArrayBuffer. */
export type Bytes = ArrayBufferView | ArrayBufferLike;

export interface EncodeOptions {
  /** Characters a line, each line ended by a line feed; 0: one line, no line feed. Default 76. */
  lineLength?: number;
}

export type FaultKind =
  | "group_overflow"
  | "lone_character"
  | "final_group_overflow"
  | "not_whitespace";

/** The first place where a text is not what the encoder writes. */
export interface Fault {
  kind: FaultKind;
  /** Index into the input as given: UTF-16 code units of a string, bytes of byte input. */
  offset: number;
  /** From 1, lines ended by a line feed. */
  line: number;
  /** From 1. */
  column: number;
}

/** The library's version, e.g. "0.4.0". */
export const version: string;
/** The kernel the module runs: "simd128", or "scalar" (the reference) when B90_KERNEL asks. */
export const kernel: string;

/** The text of `data`, in lines of `lineLength` characters. A RangeError, before any work, if
 * the text is longer than a string holds (2^29 - 24 characters): use EncoderStream. */
export function encode(data: Bytes, options?: EncodeOptions): string;
/** The bytes of `text`; every character that is not a digit is skipped. Never fails. */
export function decode(text: string | Bytes): Uint8Array;
/** null when `text` is exactly what the encoder writes, whitespace aside; else its first fault. */
export function check(text: string | Bytes): Fault | null;

export class Encoder {
  constructor(options?: EncodeOptions);
  /** The text of every group the data completes. */
  update(data: Bytes): string;
  /** The text of the last group and the line feed that ends the last line; ends the stream. */
  finish(): string;
}

export class Decoder {
  constructor();
  /** The bytes of every group the text completes. */
  update(text: string | Bytes): Uint8Array;
  /** The bytes of the last, partial group; ends the stream. */
  finish(): Uint8Array;
}

export class Checker {
  constructor();
  update(text: string | Bytes): void;
  /** The verdict on all the text; ends the stream. */
  finish(): Fault | null;
}

/** Bytes in, text out. */
export class EncoderStream extends TransformStream<Bytes, string> {
  constructor(options?: EncodeOptions);
}

/** Text or bytes in, bytes out. */
export class DecoderStream extends TransformStream<string | Bytes, Uint8Array> {
  constructor();
}
