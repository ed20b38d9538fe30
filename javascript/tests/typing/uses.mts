// Every name of the package used as its typings say.
import * as b90 from "b90";
import type { Fault, FaultKind } from "b90";

const version: string = b90.version;
const text: string = b90.encode(new Uint8Array(4), { lineLength: 0 }) + b90.encode(new ArrayBuffer(2));
const data: Uint8Array = b90.decode(text);
const fromBytes: Uint8Array = b90.decode(new DataView(data.buffer));
const fault: Fault | null = b90.check(text);
if (fault !== null) {
  const kind: FaultKind = fault.kind;
  const place: number = fault.offset + fault.line + fault.column;
  console.log(kind, place);
}

const encoder = new b90.Encoder({ lineLength: 76 });
const encoded: string = encoder.update(new Uint16Array(2)) + encoder.finish();
const decoder = new b90.Decoder();
const decoded: Uint8Array[] = [decoder.update(encoded), decoder.update(new Uint8Array(1)), decoder.finish()];
const checker = new b90.Checker();
checker.update("!!!!!");
const verdict: Fault | null = checker.finish();

const encoding: TransformStream<b90.Bytes, string> = new b90.EncoderStream({ lineLength: 64 });
const decoding: TransformStream<string | b90.Bytes, Uint8Array> = new b90.DecoderStream();
console.log(version, fromBytes, decoded, verdict, encoding, decoding);
