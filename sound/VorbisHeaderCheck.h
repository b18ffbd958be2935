#pragma once
// A look at an Ogg Vorbis stream's three header packets before the stream is
// handed to libvorbisfile. libvorbis accepts a setup header whose codebook has
// dimension 0 and then divides by that dimension in the first ov_read, which
// ends the whole process (SIGFPE); a stream that fails here is not played.
#include <cstddef>
#include <string>

#include "foundation/ByteSource.h"

// Walks the codebooks of a setup header packet as the Vorbis I format lays
// them out: sync pattern, dimensions, entries, ordered or sparse lengths,
// lookup type and its values. Empty when every codebook holds up; else the
// fault (a codebook of dimension 0, or a walk that runs past the packet).
std::string CheckVorbisSetup(const unsigned char* packet, size_t bytes);

// Reads the identification, comment and setup packets of the Vorbis stream
// that starts at the source's position (with libogg), checks their types and
// walks the setup packet's codebooks, then puts the source back where it was.
// Empty when all of it holds up; else the fault.
std::string CheckVorbisHeaders(ByteSource* source);
