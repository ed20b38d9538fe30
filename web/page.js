// The page: it gathers the input, hands the work to a worker and shows what comes back. The
// worker does the encoding, decoding and checking, in pieces, so the page stays responsive.
const $ = (id) => document.getElementById(id);
const text = $("text");
const file = $("file");
const lineLength = $("line-length");
const status = $("status");
const progress = $("progress");
const preview = $("preview");
const download = $("download");
const buttons = ["encode", "decode", "check"].map($);

// Text longer than this is offered for download only, not put in the text field.
const SHOWN_TEXT_MAX = 4 << 20;

const worker = new Worker(new URL("worker.js", import.meta.url), { type: "module" });
let chosenFile = null;
let downloadUrl = null;

function chooseFile(chosen) {
  chosenFile = chosen;
  $("clear-file").hidden = chosen === null;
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

// The name of the download for what `action` makes of the input.
function outputName(action) {
  const base = chosenFile?.name ?? (action === "encode" ? "data" : "text");
  if (action === "encode") return `${base}.txt`;
  const stem = base.replace(/\.(txt|b90)$/i, "");
  return stem === base ? `${base}.bin` : stem;
}

function run(action) {
  const length = Number(lineLength.value);
  if (action === "encode" && (!Number.isSafeInteger(length) || length < 0 || lineLength.value === "")) {
    showStatus("The line length must be a whole number, 0 or more (0: one line).");
    lineLength.focus();
    return;
  }
  clearResult();
  for (const button of buttons) button.disabled = true;
  progress.hidden = false;
  progress.value = 0;
  const fromText = chosenFile === null;
  showStatus(`${action === "check" ? "Checking" : action === "encode" ? "Encoding" : "Decoding"}…`);
  worker.postMessage({ action, lineLength: length, file: chosenFile, text: fromText ? text.value : null });
  worker.onmessage = ({ data: message }) => {
    if (message.type === "progress") {
      progress.value = message.total === 0 ? 1 : message.done / message.total;
      return;
    }
    for (const button of buttons) button.disabled = false;
    progress.hidden = true;
    if (message.type === "error") {
      showStatus(`Failed: ${message.message}`);
      return;
    }
    show(action, message, fromText);
  };
}

function show(action, result, fromText) {
  if (action === "encode") {
    offerDownload(result.blob, outputName(action));
    if (fromText && result.text !== null && result.blob.size <= SHOWN_TEXT_MAX) {
      text.value = result.text;
    }
    showStatus(`Encoded ${formatBytes(result.inputSize)} as ${formatBytes(result.blob.size)} of text.`);
  } else if (action === "decode") {
    offerDownload(result.blob, outputName(action));
    preview.textContent = hexPreview(result.head, result.blob.size);
    preview.hidden = false;
    showStatus(`Decoded ${formatBytes(result.inputSize)} of text to ${formatBytes(result.blob.size)}.`);
  } else if (result.fault === null) {
    showStatus(`Canonical: the text is exactly what the encoder writes (${formatBytes(result.inputSize)}).`);
  } else {
    const { reason, line, column, offset } = result.fault;
    showStatus(`Not canonical: ${reason} at line ${line}, column ${column} (offset ${offset}).`);
    if (fromText) {
      // The offset counts UTF-16 code units, as the field's selection does.
      const unit = text.value.codePointAt(result.fault.offset) > 0xffff ? 2 : 1;
      text.focus();
      text.setSelectionRange(offset, offset + unit);
    }
  }
}

for (const button of buttons) {
  button.addEventListener("click", () => run(button.id));
}
file.addEventListener("change", () => chooseFile(file.files[0] ?? null));
$("clear-file").addEventListener("click", () => chooseFile(null));
text.addEventListener("input", () => chooseFile(null));

// A file dropped anywhere on the page is chosen, as if picked with the file chooser.
document.addEventListener("dragover", (event) => event.preventDefault());
document.addEventListener("drop", (event) => {
  event.preventDefault();
  const dropped = event.dataTransfer?.files?.[0];
  if (dropped) chooseFile(dropped);
});
