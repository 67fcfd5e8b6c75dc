// How the JPEG recompression nodes report failures: the parser's result codes and the LZMA memory
// functions' results become the pipe's error ids, through fixed tables (the encoder and the decoder
// differ only in what an early end of their input means).
#pragma once

namespace QvPipeLib {

// Parser code (0 success, 1 input ended, 2 bad data, 3 unsupported, 4 read failure, 5 write failure,
// 6 out of memory, 7 output refused) to the error id; 7030 for any other code.
int QvJzipXlateJpegError(int code, bool decoder);
// LZMA memory function result to the error id: 1 bad data 7010, 2 memory 7001, 5 (input ended early)
// 7006, any other 7030.
int QvJzipXlateLzmaError(int result);
// Throws QvSevereError with the id unless it is 0.
void QvJzipThrowIf(int id);

}  // namespace QvPipeLib
