// JPEG to BMP conversion module (placeholder until the decoder lands).
extern "C" __attribute__((visibility("default"))) int JpegToBmp(const char*, const char*) { return 1; }
