#pragma once
// The ".zipx" archive as a byte stream: 4 bytes little-endian length of the held file, then one
// zlib stream of it (level 9, window 15, memory level 8, default strategy). Plain C++ and zlib
// only, so that the fuzz target can build it on its own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zipx {

// Deflate never expands below about 1:1032, so a header that claims more than this many bytes
// per byte of stream (plus a little slack for tiny streams) cannot be honest.
inline constexpr std::uint64_t kMaxRatio = 1032;
inline constexpr std::uint64_t kRatioSlack = 64;
inline constexpr std::uint64_t kMaxLength = 0xFFFFFFFFu;

enum class Status {
    Ok,
    TooShort,       // fewer than four bytes, or no stream after the header
    SizeImplausible, // the header claims more than the stream can hold
    Damaged,        // zlib refused the stream (bad header, bad data, bad checksum)
    Truncated,      // the stream ended early
    SizeMismatch,   // the stream holds a different number of bytes than the header says
    TrailingData,   // bytes after the end of the stream
    OutOfMemory,
    SinkFailed,     // the receiver of the inflated bytes refused them (write error)
};

// Receives inflated bytes in order; returns false to stop (reported as SinkFailed).
using Sink = std::function<bool(const unsigned char* data, std::size_t size)>;

// Reads an archive fed in pieces of any size. archiveSize is the whole archive's length, used
// to judge the header before anything is inflated. The sink never receives more bytes than the
// header declares.
class Reader {
public:
    Reader(std::uint64_t archiveSize, Sink sink);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    Status feed(const unsigned char* data, std::size_t size);
    // Call after the last piece: checks that the stream ended and that the lengths agree.
    Status finish();
    std::uint32_t declaredLength() const { return m_declared; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::uint64_t m_archiveSize;
    Sink m_sink;
    unsigned char m_header[4] = {};
    std::size_t m_headerFill = 0;
    std::uint32_t m_declared = 0;
    std::uint64_t m_written = 0;
    bool m_ended = false;
    Status m_status = Status::Ok;
};

// Writes an archive of a file of the given length; the file's bytes are fed in pieces and the
// archive's bytes go to the sink. Lengths above kMaxLength are refused by the caller. Blocks of
// the file are deflated on worker threads (one per usable core, at most eight); the sink is
// called on the caller's thread.
class Writer {
public:
    Writer(std::uint32_t length, Sink sink);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Status feed(const unsigned char* data, std::size_t size);
    // Flushes the stream; fails when the fed bytes do not add up to the length.
    Status finish();

private:
    Status pump(int flush);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    Sink m_sink;
    std::uint32_t m_length;
    std::uint64_t m_fed = 0;
    bool m_headerSent = false;
    Status m_status = Status::Ok;
};

// Whole-buffer forms.
Status readArchive(const unsigned char* data, std::size_t size, std::string* out);
Status writeArchive(const unsigned char* data, std::size_t size, std::string* out);

} // namespace zipx
