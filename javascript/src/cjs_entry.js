module.exports = createCodec(
  new WebAssembly.Instance(new WebAssembly.Module(moduleBytes()), {}), requestedKernel());
