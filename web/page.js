// The page: it gathers the input, hands the work to a worker and shows what comes back. The
// worker does the encoding, decoding and checking, in pieces, so the page stays responsive.
const $ = (id) => document.getElementById(id);
const text = $("text");
const file = $("file");
const clearFile = $("clear-file");
const lineLength = $("line-length");
const status = $("status");
const progress = $("progress");
const preview = $("preview");
const download = $("download");
const cancel = $("cancel");
const buttons = ["encode", "decode", "check"].map($);

// Text longer than this is offered for download only, not put in the text field.
const SHOWN_TEXT_MAX = 4 << 20;

// The worker runs from a blob: URL, which keeps the page's content security policy: a worker
// loaded from its own URL would have only the policy its response's headers give it, none on
// most servers. The blob only imports the worker's module from this page's origin.
const workerSource = `import ${JSON.stringify(new URL("worker.js", import.meta.url).href)};\n`;
const worker = new Worker(URL.createObjectURL(new Blob([workerSource], { type: "text/javascript" })),
                          { type: "module" });

let chosenFile = null;
let downloadUrl = null;
// The run going on, if any: its number, its action and the input it was started on.
let running = null;
let runs = 0;

// The controls that would change a run's input or start another: disabled while one goes on.
function setRunning(run) {
  running = run;
  const busy = run !== null;
  for (const control of [...buttons, file, clearFile, lineLength]) control.disabled = busy;
  text.readOnly = busy;
  cancel.hidden = !busy;
  progress.hidden = !busy;
  progress.value = 0;
}

function chooseFile(chosen) {
  // A change of input cancels the run that reads the old one.
  if (running !== null) cancelRun();
  chosenFile = chosen;
  clearFile.hidden = chosen === null;
  $("file-note").textContent = chosen === null
    ? "or drop a file on this page; when a file is chosen, the buttons act on it instead of the text."
    : `${chosen.name}, ${formatBytes(chosen.size)}: the buttons act on this file.`;
  if (chosen === null) file.value = "";
}

function formatBytes(size) {
  return `${size.toLocaleString("en")} byte${size === 1 ? "" : "s"}`;
}

function showStatus(message) {
  status.textContent = message;
}

function offerDownload(blob, name) {
  if (downloadUrl !== null) URL.revokeObjectURL(downloadUrl);
  downloadUrl = URL.createObjectURL(blob);
  download.href = downloadUrl;
  download.download = name;
  download.textContent = `Download ${name} (${formatBytes(blob.size)})`;
  download.hidden = false;
}

function clearResult() {
  preview.hidden = true;
  preview.textContent = "";
  download.hidden = true;
}

function hexPreview(bytes, size) {
  const lines = [];
  for (let at = 0; at < bytes.length; at += 16) {
    const row = Array.from(bytes.subarray(at, at + 16), (b) => b.toString(16).padStart(2, "0"));
    const shown = Array.from(bytes.subarray(at, at + 16),
                             (b) => (b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : "."));
    lines.push(`${at.toString(16).padStart(8, "0")}  ${row.join(" ").padEnd(47)}  ${shown.join("")}`);
  }
  if (size > bytes.length) lines.push(`… ${formatBytes(size - bytes.length)} more`);
  return lines.join("\n");
}

// The name of the download for what `action` makes of `input`.
function outputName(action, input) {
  const base = input.name ?? (action === "encode" ? "data" : "text");
  if (action === "encode") return `${base}.txt`;
  const stem = base.replace(/\.(txt|b90)$/i, "");
  return stem === base ? `${base}.bin` : stem;
}

const VERBS = { encode: "Encoding", decode: "Decoding", check: "Checking" };

function run(action) {
  const length = Number(lineLength.value);
  if (action === "encode" && (!Number.isSafeInteger(length) || length < 0 || lineLength.value === "")) {
    showStatus("The line length must be a whole number, 0 or more (0: one line).");
    lineLength.focus();
    return;
  }
  clearResult();
  // What the run reads, fixed now: the result speaks of this input, whatever is chosen later.
  const input = chosenFile === null
    ? { kind: "text", name: null, size: text.value.length, file: null, text: text.value }
    : { kind: "file", name: chosenFile.name, size: chosenFile.size, file: chosenFile, text: null };
  const id = ++runs;
  setRunning({ id, action, input });
  showStatus(`${VERBS[action]} ${input.kind === "file" ? input.name : "the text"}…`);
  worker.postMessage({ type: "run", id, action, lineLength: length, file: input.file, text: input.text });
}

function cancelRun() {
  const { id, action, input } = running;
  worker.postMessage({ type: "cancel", id });
  setRunning(null);
  showStatus(`Cancelled: ${VERBS[action].toLowerCase()} ${input.kind === "file" ? input.name : "the text"} was stopped.`);
}

// The worker could not start, or failed outside a run's own errors.
worker.onerror = (event) => {
  event.preventDefault();
  if (running !== null) setRunning(null);
  showStatus(`Failed: the worker stopped (${event.message || "it could not be loaded"}).`);
};

worker.onmessage = ({ data: message }) => {
  // Messages of a run that was cancelled, or of an earlier one, are late: the page has moved on.
  if (running === null || message.id !== running.id) return;
  if (message.type === "progress") {
    progress.value = message.total === 0 ? 1 : message.done / message.total;
    return;
  }
  const { action, input } = running;
  setRunning(null);
  if (message.type === "error") {
    showStatus(`Failed: ${message.message}`);
    return;
  }
  show(action, input, message);
};

function show(action, input, result) {
  const fromText = input.kind === "text";
  if (action === "encode") {
    offerDownload(result.blob, outputName(action, input));
    if (fromText && result.text !== null && result.blob.size <= SHOWN_TEXT_MAX) {
      text.value = result.text;
    }
    showStatus(`Encoded ${formatBytes(result.inputSize)} as ${formatBytes(result.blob.size)} of text.`);
  } else if (action === "decode") {
    offerDownload(result.blob, outputName(action, input));
    preview.textContent = hexPreview(result.head, result.blob.size);
    preview.hidden = false;
    showStatus(`Decoded ${formatBytes(result.inputSize)} of text to ${formatBytes(result.blob.size)}.`);
  } else if (result.fault === null) {
    showStatus(`Canonical: the text is exactly what the encoder writes (${formatBytes(result.inputSize)}).`);
  } else {
    const { reason, line, column, offset } = result.fault;
    showStatus(`Not canonical: ${reason} at line ${line}, column ${column} (offset ${offset}).`);
    if (fromText && text.value === input.text) {
      // The offset counts UTF-16 code units, as the field's selection does.
      const unit = text.value.codePointAt(offset) > 0xffff ? 2 : 1;
      text.focus();
      text.setSelectionRange(offset, offset + unit);
    }
  }
}

for (const button of buttons) {
  button.addEventListener("click", () => run(button.id));
}
cancel.addEventListener("click", () => {
  if (running !== null) cancelRun();
});
file.addEventListener("change", () => chooseFile(file.files[0] ?? null));
clearFile.addEventListener("click", () => chooseFile(null));
text.addEventListener("input", () => chooseFile(null));

// A file dropped anywhere on the page is chosen, as if picked with the file chooser.
document.addEventListener("dragover", (event) => event.preventDefault());
document.addEventListener("drop", (event) => {
  event.preventDefault();
  const dropped = event.dataTransfer?.files?.[0];
  if (dropped) chooseFile(dropped);
});
