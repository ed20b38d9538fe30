// The module's bytes, kept in this file as base64 so that loading it needs no file, fetch or
// bundler set-up.
function moduleBytes() {
  if (typeof Buffer === "function") return Buffer.from(MODULE_BASE64, "base64");
  const binary = atob(MODULE_BASE64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// Which kernel to run, as the C library reads it from B90_KERNEL; a host without an environment
// runs the best one.
function requestedKernel() {
  return globalThis.process?.env?.B90_KERNEL || undefined;
}
