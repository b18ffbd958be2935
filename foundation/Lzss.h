#pragma once
#include <cstddef>

// Decodes the LZSS data of the flat archives: flag bytes whose bits (least
// significant first) mark a literal (1) or a 12-bit ring position with a
// length of 3-18 (0), over a 4096-byte ring that starts zeroed with its write
// position at 4078. Stops when the input ends (also inside an item) or the
// output is full; every call starts from a fresh ring. Returns the bytes
// written to out.
size_t DecodeLzss(void* out, size_t outSize, const void* in, size_t inSize);
