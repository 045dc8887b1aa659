// Fuzz target of the ".zipx" reader that DecompressFile runs on every archive.
//
// With libFuzzer (clang):
//   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DDREVOLA_FUZZ=ON && ninja -C build-fuzz fuzz_decompress
//   build-fuzz/tests/backup/fuzz_decompress -max_total_time=600 some-corpus-folder/
// With g++ the same target is linked to fuzz_driver.cpp, which replays the files it is given and
// then mutates valid archives at random: fuzz_decompress [-runs=N] [-seed=S] [files...]
//
// The first byte of an input chooses how the rest is cut into pieces, so that the header and the
// stream are split at every place. Checks: no crash or sanitizer report; the sink never gets
// more than the header declares; an accepted archive holds exactly that many bytes; the result
// does not depend on the cutting; and an input written as an archive reads back unchanged.
#include "core/backup/ArchiveCodec.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 97;
    ++data;
    --size;

    std::string pieced;
    zipx::Reader reader(size, [&](const unsigned char* d, std::size_t n) {
        pieced.append(reinterpret_cast<const char*>(d), n);
        return pieced.size() <= reader.declaredLength();
    });
    zipx::Status st = zipx::Status::Ok;
    for (std::size_t at = 0; at < size && st == zipx::Status::Ok; at += piece)
        st = reader.feed(data + at, size - at < piece ? size - at : piece);
    if (st == zipx::Status::Ok)
        st = reader.finish();
    require(st != zipx::Status::SinkFailed);
    if (st == zipx::Status::Ok)
        require(pieced.size() == reader.declaredLength());

    std::string whole;
    const zipx::Status wholeSt = zipx::readArchive(data, size, &whole);
    require((wholeSt == zipx::Status::Ok) == (st == zipx::Status::Ok));
    if (st == zipx::Status::Ok)
        require(whole == pieced);

    if (size <= 64 * 1024) {
        std::string archive, back;
        require(zipx::writeArchive(data, size, &archive) == zipx::Status::Ok);
        require(zipx::readArchive(reinterpret_cast<const unsigned char*>(archive.data()), archive.size(), &back) == zipx::Status::Ok);
        require(back == std::string(reinterpret_cast<const char*>(data), size));
    }
    return 0;
}
