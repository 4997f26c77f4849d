// Inside the layer: reading a stream's bytes through qpdf with a cap on what is kept, so that a
// compressed stream that inflates without end stops at the cap instead of filling memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <qpdf/Constants.h>
#include <qpdf/QPDFObjectHandle.hh>

namespace pdflib::detail {

// The stream's bytes after the filters that qpdf undoes at this level (qpdf_dl_none: as stored).
// Throws Error: kErrorUnsupported when a filter is beyond that level, kErrorLimit past maxBytes,
// kErrorDamaged when decoding fails.
std::string readStream(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, std::size_t maxBytes);

// The same bytes handed to sink in pieces as qpdf decodes them, none of them kept here. A sink
// that throws makes the read fail as damaged.
void pipeStream(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, std::size_t maxBytes,
                const std::function<void(std::string_view)>& sink);

// The first maxBytes of the same bytes (all of them when there are fewer), decoding no further.
void pipeStreamHead(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, std::size_t maxBytes,
                    const std::function<void(std::string_view)>& sink);

// Up to the first maxBytes stored bytes (after decryption), without reading further.
std::string readStreamPrefix(QPDFObjectHandle stream, std::size_t maxBytes);

// The number of stored bytes, counted without keeping them.
std::int64_t storedStreamLength(QPDFObjectHandle stream);

} // namespace pdflib::detail
