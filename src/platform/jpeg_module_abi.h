/* The entry points of the JPEG conversion module, as plain C: the module
   (plugins/bl_ext) defines them, the program looks them up by name.

   int JpegToBmp(const char* jpegPath, const char* bmpPath)
     Required. Writes an uncompressed bottom-up BMP; 0 on success.

   int JpegToRows(const char* jpegPath, const struct JpegRowSink* sink)
     Optional. The same conversion without the file: the pixels the BMP
     would hold, handed over row by row from the top as 24-bit blue, green,
     red (a grey picture as three equal levels, the colours its palette
     gives). 0 on success; non-zero when the conversion fails or a callback
     stops it. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

struct JpegRowSink {
  void* context;
  /* Once, before the first row. Non-zero stops the conversion. */
  int (*size)(void* context, unsigned width, unsigned height);
  /* Each row, top first: width x 3 bytes. Non-zero stops the conversion. */
  int (*row)(void* context, const unsigned char* bgr);
};

typedef int (*JpegToBmpEntry)(const char* jpegPath, const char* bmpPath);
typedef int (*JpegToRowsEntry)(const char* jpegPath, const struct JpegRowSink* sink);

#ifdef __cplusplus
}
#endif
