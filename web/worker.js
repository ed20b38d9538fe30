// The page's worker: encodes, decodes or checks the text or file it is sent, a piece at a time,
// telling the page how far it has got, and stops between pieces when the page cancels the run.
import * as b90 from "./b90.mjs";

// Input a piece: bytes of a file, or UTF-16 code units of the text.
const PIECE = 1 << 20;

const REASONS = {
  group_overflow: "group above 2^32 − 1",
  lone_character: "lone character at the end",
  final_group_overflow: "final group above its byte count",
  not_whitespace: "character that is neither a digit nor whitespace",
};

// The runs going on, and those of them the page has cancelled: a run looks there between its
// pieces.
const active = new Set();
const cancelled = new Set();

class Cancelled extends Error {}

// Lets the messages that came meanwhile, a cancel among them, be handled.
function betweenPieces(id) {
  return new Promise((resolve, reject) => {
    setTimeout(() => (cancelled.has(id) ? reject(new Cancelled()) : resolve()), 0);
  });
}

// Calls `take` with each piece of the input, strings of the text or bytes of the file.
async function eachPiece(id, { file, text }, take) {
  const total = file === null ? text.length : file.size;
  for (let done = 0; done < total; done += PIECE) {
    const end = Math.min(done + PIECE, total);
    const piece = file === null ? text.slice(done, end)
      : new Uint8Array(await file.slice(done, end).arrayBuffer());
    await betweenPieces(id);
    take(piece);
    postMessage({ type: "progress", id, done: end, total });
  }
  return total;
}

async function encode(id, input, lineLength) {
  const encoder = new b90.Encoder({ lineLength });
  const pieces = [];
  // Text is encoded as its UTF-8 bytes; a piece may end inside a surrogate pair, so the
  // whole text is encoded at once and handed over in pieces.
  const source = input.file === null ? { file: new Blob([input.text]), text: null } : input;
  const inputSize = await eachPiece(id, source, (piece) => pieces.push(encoder.update(piece)));
  pieces.push(encoder.finish());
  const blob = new Blob(pieces, { type: "text/plain" });
  return { blob, inputSize, text: input.file === null ? pieces.join("") : null };
}

async function decode(id, input) {
  const decoder = new b90.Decoder();
  const pieces = [];
  const inputSize = await eachPiece(id, input, (piece) => pieces.push(decoder.update(piece)));
  pieces.push(decoder.finish());
  const blob = new Blob(pieces, { type: "application/octet-stream" });
  const head = new Uint8Array(await blob.slice(0, 256).arrayBuffer());
  return { blob, inputSize, head };
}

async function check(id, input) {
  const checker = new b90.Checker();
  const inputSize = await eachPiece(id, input, (piece) => checker.update(piece));
  const fault = checker.finish();
  return { inputSize, fault: fault === null ? null : { ...fault, reason: REASONS[fault.kind] } };
}

onmessage = async ({ data: message }) => {
  const { type, id } = message;
  if (type === "cancel") {
    if (active.has(id)) cancelled.add(id);
    return;
  }
  active.add(id);
  try {
    const { action, lineLength, file, text } = message;
    const input = { file, text };
    const result = action === "encode" ? await encode(id, input, lineLength)
      : action === "decode" ? await decode(id, input) : await check(id, input);
    postMessage({ type: "done", id, ...result });
  } catch (error) {
    if (!(error instanceof Cancelled)) postMessage({ type: "error", id, message: error.message });
  } finally {
    active.delete(id);
    cancelled.delete(id);
  }
};
