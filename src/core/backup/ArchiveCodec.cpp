#include "core/backup/ArchiveCodec.h"

#include <algorithm>
#include <climits>
#include <new>
#include <zlib.h>

namespace zipx {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// zlib counts in uInt; larger inputs are handed over in slices.
constexpr std::size_t kMaxSlice = 1u << 30;

} // namespace

struct Reader::Impl {
    z_stream strm{};
    bool initialised = false;
    unsigned char out[kChunk];
    ~Impl()
    {
        if (initialised)
            inflateEnd(&strm);
    }
};

Reader::Reader(std::uint64_t archiveSize, Sink sink) : m_archiveSize(archiveSize), m_sink(std::move(sink)) {}

Reader::~Reader() = default;

Status Reader::feed(const unsigned char* data, std::size_t size)
{
    if (m_status != Status::Ok)
        return m_status;
    while (m_headerFill < 4 && size > 0) {
        m_header[m_headerFill++] = *data++;
        --size;
        if (m_headerFill < 4)
            continue;
        m_declared = std::uint32_t(m_header[0]) | std::uint32_t(m_header[1]) << 8 | std::uint32_t(m_header[2]) << 16
            | std::uint32_t(m_header[3]) << 24;
        const std::uint64_t stream = m_archiveSize > 4 ? m_archiveSize - 4 : 0;
        if (m_declared > stream * kMaxRatio + kRatioSlack)
            return m_status = Status::SizeImplausible;
        m_impl.reset(new (std::nothrow) Impl);
        if (!m_impl)
            return m_status = Status::OutOfMemory;
        const int rc = inflateInit2(&m_impl->strm, 15);
        if (rc != Z_OK)
            return m_status = rc == Z_MEM_ERROR ? Status::OutOfMemory : Status::Damaged;
        m_impl->initialised = true;
    }
    while (size > 0) {
        if (m_ended)
            return m_status = Status::TrailingData;
        const std::size_t slice = std::min(size, kMaxSlice);
        z_stream& s = m_impl->strm;
        s.next_in = const_cast<unsigned char*>(data);
        s.avail_in = uInt(slice);
        for (;;) {
            s.next_out = m_impl->out;
            s.avail_out = uInt(kChunk);
            const int rc = inflate(&s, Z_NO_FLUSH);
            if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR)
                return m_status = Status::Damaged;
            if (rc == Z_MEM_ERROR)
                return m_status = Status::OutOfMemory;
            const std::size_t produced = kChunk - s.avail_out;
            if (produced > 0) {
                if (m_written + produced > m_declared)
                    return m_status = Status::SizeMismatch;
                if (!m_sink(m_impl->out, produced))
                    return m_status = Status::SinkFailed;
                m_written += produced;
            }
            if (rc == Z_STREAM_END) {
                m_ended = true;
                if (s.avail_in > 0)
                    return m_status = Status::TrailingData;
                break;
            }
            if (rc == Z_BUF_ERROR || (s.avail_in == 0 && s.avail_out > 0))
                break;
        }
        data += slice;
        size -= slice;
    }
    return m_status;
}

Status Reader::finish()
{
    if (m_status != Status::Ok)
        return m_status;
    if (m_headerFill < 4)
        return m_status = Status::TooShort;
    if (!m_ended)
        return m_status = m_archiveSize <= 4 ? Status::TooShort : Status::Truncated;
    if (m_written != m_declared)
        return m_status = Status::SizeMismatch;
    return Status::Ok;
}

struct Writer::Impl {
    z_stream strm{};
    bool initialised = false;
    unsigned char out[kChunk];
    ~Impl()
    {
        if (initialised)
            deflateEnd(&strm);
    }
};

Writer::Writer(std::uint32_t length, Sink sink) : m_sink(std::move(sink)), m_length(length)
{
    m_impl.reset(new (std::nothrow) Impl);
    if (!m_impl) {
        m_status = Status::OutOfMemory;
        return;
    }
    const int rc = deflateInit2(&m_impl->strm, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) {
        m_status = rc == Z_MEM_ERROR ? Status::OutOfMemory : Status::Damaged;
        return;
    }
    m_impl->initialised = true;
}

Writer::~Writer() = default;

Status Writer::pump(int flush)
{
    z_stream& s = m_impl->strm;
    for (;;) {
        s.next_out = m_impl->out;
        s.avail_out = uInt(kChunk);
        const int rc = deflate(&s, flush);
        if (rc == Z_STREAM_ERROR)
            return m_status = Status::Damaged;
        const std::size_t produced = kChunk - s.avail_out;
        if (produced > 0 && !m_sink(m_impl->out, produced))
            return m_status = Status::SinkFailed;
        if (flush == Z_FINISH) {
            if (rc == Z_STREAM_END)
                return Status::Ok;
        } else if (s.avail_out > 0) {
            return Status::Ok;
        }
    }
}

Status Writer::feed(const unsigned char* data, std::size_t size)
{
    if (m_status != Status::Ok)
        return m_status;
    if (!m_headerSent) {
        const unsigned char header[4] = {static_cast<unsigned char>(m_length & 0xFF), static_cast<unsigned char>(m_length >> 8 & 0xFF),
                                         static_cast<unsigned char>(m_length >> 16 & 0xFF), static_cast<unsigned char>(m_length >> 24 & 0xFF)};
        if (!m_sink(header, 4))
            return m_status = Status::SinkFailed;
        m_headerSent = true;
    }
    if (m_fed + size > m_length)
        return m_status = Status::SizeMismatch;
    m_fed += size;
    while (size > 0) {
        const std::size_t slice = std::min(size, kMaxSlice);
        m_impl->strm.next_in = const_cast<unsigned char*>(data);
        m_impl->strm.avail_in = uInt(slice);
        if (pump(Z_NO_FLUSH) != Status::Ok)
            return m_status;
        data += slice;
        size -= slice;
    }
    return m_status;
}

Status Writer::finish()
{
    if (feed(nullptr, 0) != Status::Ok)
        return m_status;
    if (m_fed != m_length)
        return m_status = Status::SizeMismatch;
    m_impl->strm.next_in = nullptr;
    m_impl->strm.avail_in = 0;
    return pump(Z_FINISH);
}

Status readArchive(const unsigned char* data, std::size_t size, std::string* out)
{
    out->clear();
    Reader reader(size, [out](const unsigned char* d, std::size_t n) {
        try {
            out->append(reinterpret_cast<const char*>(d), n);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    });
    const Status st = reader.feed(data, size);
    return st != Status::Ok ? st : reader.finish();
}

Status writeArchive(const unsigned char* data, std::size_t size, std::string* out)
{
    out->clear();
    if (size > kMaxLength)
        return Status::SizeMismatch;
    Writer writer(std::uint32_t(size), [out](const unsigned char* d, std::size_t n) {
        try {
            out->append(reinterpret_cast<const char*>(d), n);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    });
    const Status st = writer.feed(data, size);
    return st != Status::Ok ? st : writer.finish();
}

} // namespace zipx
