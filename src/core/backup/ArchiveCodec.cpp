/*
 * Reads and writes the archive format as a stream, taking input in pieces and passing output to a
 * sink. Reader checks the length header, then inflates on the calling thread. Writer gathers
 * blocks, deflates them in parallel tasks and emits the results in file order, followed by a
 * checksum it keeps over the plain bytes. Both store their first failure in m_status and return it
 * from later calls, so a caller must end with finish() to learn whether the archive is complete.
 * The whole-buffer functions drive the same two classes.
 */
#include "core/backup/ArchiveCodec.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <future>
#include <new>
#include <thread>
#include <vector>
#include <zlib.h>
#ifdef __linux__
#include <sched.h>
#endif

namespace zipx {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// zlib counts in uInt; larger inputs are handed over in slices.
constexpr std::size_t kMaxSlice = 1u << 30;

} // namespace

// Holds the zlib state and the output buffer, and is allocated only after the header has passed
// its check. The flag keeps the destructor from ending a stream that was never set up.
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
    // The header may arrive split over several calls, so m_headerFill keeps count between them.
    while (m_headerFill < 4 && size > 0) {
        m_header[m_headerFill++] = *data++;
        --size;
        if (m_headerFill < 4)
            continue;
        m_declared = std::uint32_t(m_header[0]) | std::uint32_t(m_header[1]) << 8 | std::uint32_t(m_header[2]) << 16
            | std::uint32_t(m_header[3]) << 24;
        const std::uint64_t stream = m_archiveSize > 4 ? m_archiveSize - 4 : 0;
        // An archive of 104 bytes has 100 bytes of stream and may declare at most 100 * 1032 + 64
        // = 103264 bytes. Refusing more here comes before any memory is taken for inflating.
        if (m_declared > stream * kMaxRatio + kRatioSlack)
            return m_status = Status::SizeImplausible;
        m_impl.reset(new (std::nothrow) Impl);
        if (!m_impl)
            return m_status = Status::OutOfMemory;
        // Window bits of 15 make zlib expect its own header and trailer, so inflate() also
        // verifies the Adler-32 checksum.
        const int rc = inflateInit2(&m_impl->strm, 15);
        if (rc != Z_OK)
            return m_status = rc == Z_MEM_ERROR ? Status::OutOfMemory : Status::Damaged;
        m_impl->initialised = true;
    }
    // Bytes left at this point mean that the header is complete, so m_impl exists.
    while (size > 0) {
        // Catches extra bytes that arrive in a later call than the one in which the stream ended.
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
            // The format uses no preset dictionary, so a stream that asks for one counts as
            // damaged.
            if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR)
                return m_status = Status::Damaged;
            if (rc == Z_MEM_ERROR)
                return m_status = Status::OutOfMemory;
            const std::size_t produced = kChunk - s.avail_out;
            if (produced > 0) {
                // Tested before the sink is called: if 100 bytes are declared and the first round
                // yields 65536, the sink gets none of them.
                if (m_written + produced > m_declared)
                    return m_status = Status::SizeMismatch;
                if (!m_sink(m_impl->out, produced))
                    return m_status = Status::SinkFailed;
                m_written += produced;
            }
            if (rc == Z_STREAM_END) {
                m_ended = true;
                // Input left over in the same slice also lies behind the end of the stream.
                if (s.avail_in > 0)
                    return m_status = Status::TrailingData;
                break;
            }
            // Z_BUF_ERROR only means that no progress is possible without more input, so it is not
            // a failure. A completely filled output buffer calls for another round, as zlib may
            // still hold bytes even when the input is used up.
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
    // The order of the tests picks the message: an incomplete header, then a header with nothing
    // behind it, then a stream that began but did not end.
    if (m_headerFill < 4)
        return m_status = Status::TooShort;
    if (!m_ended)
        return m_status = m_archiveSize <= 4 ? Status::TooShort : Status::Truncated;
    // Only too few bytes can show up here, since feed() already refuses too many.
    if (m_written != m_declared)
        return m_status = Status::SizeMismatch;
    return Status::Ok;
}

// The writer deflates the file in blocks of kBlock bytes on several threads, each block primed
// with the 32 KiB before it and ended on a byte boundary (an empty stored block), the last one
// finishing the stream: together they are one zlib stream at level 9 that any inflater reads as
// if written in one go.
namespace {

constexpr std::size_t kBlock = 1u << 20;
constexpr std::size_t kWindow = 32 * 1024;

// Counts the processors this process may run on, which can be fewer than the machine has.
// hardware_concurrency() may return 0, which the clamp raises to 1; 16 usable cores give 8.
unsigned workerCount()
{
    unsigned n = 0;
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        n = unsigned(CPU_COUNT(&set));
#endif
    if (n == 0)
        n = std::thread::hardware_concurrency();
    return std::clamp(n, 1u, 8u);
}

// What a worker hands back: a failure travels as a status next to the bytes, so pump() can pass it
// on as its own.
struct Deflated {
    Status status = Status::Ok;
    std::vector<unsigned char> bytes;
};

// One block as raw deflate (level 9, window 15, memory level 8, default strategy).
Deflated deflateBlock(const std::vector<unsigned char>& in, const std::vector<unsigned char>& dictionary, bool last)
{
    Deflated out;
    z_stream s{};
    // Negative window bits select raw deflate without header or trailer; the Writer adds those
    // once around all blocks.
    int rc = deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) {
        out.status = rc == Z_MEM_ERROR ? Status::OutOfMemory : Status::Damaged;
        return out;
    }
    try {
        // The dictionary has to be set before the first deflate() call. It is empty for the first
        // block of a file.
        if (!dictionary.empty() && deflateSetDictionary(&s, dictionary.data(), uInt(dictionary.size())) != Z_OK)
            throw Status::Damaged;
        out.bytes.resize(deflateBound(&s, uLong(in.size())) + 64);
        s.next_in = const_cast<unsigned char*>(in.data());
        s.avail_in = uInt(in.size());
        std::size_t used = 0;
        for (;;) {
            // Keeps deflate() from being called with little or no room; used marks where the next
            // output goes after the buffer has grown.
            if (out.bytes.size() - used < 64)
                out.bytes.resize(out.bytes.size() * 2);
            s.next_out = out.bytes.data() + used;
            s.avail_out = uInt(out.bytes.size() - used);
            rc = deflate(&s, last ? Z_FINISH : Z_SYNC_FLUSH);
            used = out.bytes.size() - s.avail_out;
            if (rc == Z_STREAM_ERROR)
                throw Status::Damaged;
            // The last block is done only at Z_STREAM_END. For the others, spare output room after
            // all input is taken shows that the flush is complete; a full buffer means that more
            // may be pending.
            if (last ? rc == Z_STREAM_END : (s.avail_in == 0 && s.avail_out > 0))
                break;
        }
        out.bytes.resize(used);
    } catch (Status st) {
        out.status = st;
        out.bytes.clear();
    } catch (const std::bad_alloc&) {
        out.status = Status::OutOfMemory;
        out.bytes.clear();
    }
    // The failures caught above fall through to this call as well, so zlib's state is freed for
    // them too.
    deflateEnd(&s);
    return out;
}

} // namespace

struct Writer::Impl {
    unsigned workers = workerCount();
    std::vector<unsigned char> block;      // bytes not yet handed out
    std::vector<unsigned char> dictionary; // the 32 KiB before block
    // Kept in file order: dispatch() appends at the back and pump() takes from the front.
    std::deque<std::future<Deflated>> running;
    // The starting value of Adler-32, which is 1.
    uLong adler = adler32(0, nullptr, 0);
};

Writer::Writer(std::uint32_t length, Sink sink) : m_sink(std::move(sink)), m_length(length)
{
    // A failed allocation becomes the status, which feed() and finish() return before they touch
    // m_impl.
    m_impl.reset(new (std::nothrow) Impl);
    if (!m_impl)
        m_status = Status::OutOfMemory;
}

Writer::~Writer() = default; // the futures wait for their blocks

// Writes the bytes of finished blocks in order: all of them on Z_FINISH, else until fewer blocks
// than workers are running.
Status Writer::pump(int flush)
{
    auto& running = m_impl->running;
    // With 4 workers, the fourth dispatched block makes the caller wait for the oldest one,
    // leaving 3 running. This bounds both the threads and the blocks held in memory.
    while (!running.empty() && (flush == Z_FINISH || running.size() >= m_impl->workers)) {
        // get() waits for the oldest block even if later ones are already done, which keeps the
        // output in file order.
        const Deflated d = running.front().get();
        running.pop_front();
        if (d.status != Status::Ok)
            return m_status = d.status;
        if (!d.bytes.empty() && !m_sink(d.bytes.data(), d.bytes.size()))
            return m_status = Status::SinkFailed;
    }
    return m_status;
}

namespace {

// Hands the writer's block to a worker, primed with the window before it.
bool dispatch(std::deque<std::future<Deflated>>& running, std::vector<unsigned char>& block, std::vector<unsigned char>& dictionary,
              bool last)
{
    try {
        std::vector<unsigned char> next;
        const std::size_t keep = std::min(kWindow, block.size());
        // Copied before block is moved into the task below, since these bytes become the
        // dictionary of the next block.
        std::vector<unsigned char> tail(block.end() - std::ptrdiff_t(keep), block.end());
        if (keep < kWindow && !dictionary.empty()) {
            // A short block: the window reaches into the block before it.
            const std::size_t more = std::min(kWindow - keep, dictionary.size());
            tail.insert(tail.begin(), dictionary.end() - std::ptrdiff_t(more), dictionary.end());
        }
        // The async policy starts the work at once instead of deferring it to get(). The task owns
        // the moved buffers, so the caller can refill its own while the worker runs.
        running.push_back(std::async(std::launch::async, deflateBlock, std::move(block), std::move(dictionary), last));
        dictionary = std::move(tail);
        block = std::move(next);
        block.reserve(kBlock);
    } catch (const std::exception&) {
        // Covers a failed allocation as well as a thread that could not be started; feed() and
        // finish() report both as OutOfMemory.
        return false;
    }
    return true;
}

} // namespace

Status Writer::feed(const unsigned char* data, std::size_t size)
{
    if (m_status != Status::Ok)
        return m_status;
    // Sent on the first call even if that call brings no data, which is how an empty file gets its
    // header. A length of 300 is written as the bytes 2C 01 00 00.
    if (!m_headerSent) {
        // The length, then the zlib header of level 9 with a 32 KiB window.
        const unsigned char header[6] = {static_cast<unsigned char>(m_length & 0xFF), static_cast<unsigned char>(m_length >> 8 & 0xFF),
                                         static_cast<unsigned char>(m_length >> 16 & 0xFF), static_cast<unsigned char>(m_length >> 24 & 0xFF),
                                         0x78, 0xDA};
        if (!m_sink(header, 6))
            return m_status = Status::SinkFailed;
        m_headerSent = true;
    }
    // A piece that would exceed the length is refused as a whole: with 100 declared and 90 fed,
    // none of a further 20 bytes are taken.
    if (m_fed + size > m_length)
        return m_status = Status::SizeMismatch;
    m_fed += size;
    Impl& impl = *m_impl;
    while (size > 0) {
        // A full block is handed out only once more bytes follow, because the final block must be
        // deflated as the last one. A file of exactly 1 MiB therefore waits here for finish().
        if (impl.block.size() == kBlock) {
            if (!dispatch(impl.running, impl.block, impl.dictionary, false))
                return m_status = Status::OutOfMemory;
            if (pump(Z_NO_FLUSH) != Status::Ok)
                return m_status;
        }
        // If the block holds 1000000 bytes and 100000 arrive, 48576 fill it up and the other 51424
        // start the next block.
        const std::size_t take = std::min(size, kBlock - impl.block.size());
        try {
            impl.block.insert(impl.block.end(), data, data + take);
        } catch (const std::bad_alloc&) {
            return m_status = Status::OutOfMemory;
        }
        // The checksum runs over the plain bytes in file order on the caller's thread, since the
        // raw blocks carry none of their own.
        for (std::size_t done = 0; done < take;) {
            const std::size_t slice = std::min(take - done, kMaxSlice);
            impl.adler = adler32(impl.adler, data + done, uInt(slice));
            done += slice;
        }
        data += take;
        size -= take;
    }
    return m_status;
}

Status Writer::finish()
{
    // Feeding nothing returns an earlier failure and sends the header if no call has done so yet.
    if (feed(nullptr, 0) != Status::Ok)
        return m_status;
    if (m_fed != m_length)
        return m_status = Status::SizeMismatch;
    // Runs even when block is empty: the stream of an empty file still needs a final deflate block
    // to end it.
    if (!dispatch(m_impl->running, m_impl->block, m_impl->dictionary, true))
        return m_status = Status::OutOfMemory;
    if (pump(Z_FINISH) != Status::Ok)
        return m_status;
    // zlib stores its checksum with the highest byte first, unlike the length at the front. For an
    // empty file the trailer is 00 00 00 01.
    const uLong a = m_impl->adler;
    const unsigned char trailer[4] = {static_cast<unsigned char>(a >> 24 & 0xFF), static_cast<unsigned char>(a >> 16 & 0xFF),
                                      static_cast<unsigned char>(a >> 8 & 0xFF), static_cast<unsigned char>(a & 0xFF)};
    if (!m_sink(trailer, 4))
        return m_status = Status::SinkFailed;
    return Status::Ok;
}

Status readArchive(const unsigned char* data, std::size_t size, std::string* out)
{
    out->clear();
    // A failed allocation in the sink becomes false and so SinkFailed. After a failure, out may
    // hold the part inflated so far.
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
    // Must come before the cast below, which would turn a size of 4294967296 into 0.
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
