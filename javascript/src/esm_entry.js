const { instance } = await WebAssembly.instantiate(moduleBytes(), {});
const codec = createCodec(instance, requestedKernel());

export const {
  version, kernel, encode, decode, check, Encoder, Decoder, Checker, EncoderStream, DecoderStream,
} = codec;
