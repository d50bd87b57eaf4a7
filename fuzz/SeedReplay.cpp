// The plain build's stand-in for libFuzzer's driver: every file named, or
// every file below a folder named, goes once through the target's
// LLVMFuzzerTestOneInput, after the empty input libFuzzer also starts with.
// A check that fails aborts, so a change that breaks a target or one of its
// seeds fails the suite. Each input is a buffer of its own exact size, so a
// sanitizer build sees a read past its end.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

namespace fs = std::filesystem;

bool readFile(const fs::path &path, std::vector<char> &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void runOne(const std::vector<char> &bytes)
{
    // A heap block of the input's size alone: no slack after the last byte.
    const size_t size = bytes.size();
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    LLVMFuzzerTestOneInput(copy.get(), size);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED-FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> seeds;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (fs::recursive_directory_iterator it(arg, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file())
                    seeds.push_back(it->path());
        } else if (fs::is_regular_file(arg, ec)) {
            seeds.push_back(arg);
        }
        if (ec) {
            std::fprintf(stderr, "%s: %s\n", argv[i], ec.message().c_str());
            return 1;
        }
    }
    // A target without seeds would pass while replaying nothing.
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds found\n");
        return 1;
    }
    std::sort(seeds.begin(), seeds.end());

    runOne({});
    std::vector<char> bytes;
    for (const fs::path &seed : seeds) {
        if (!readFile(seed, bytes)) {
            std::fprintf(stderr, "%s: cannot read\n", seed.string().c_str());
            return 1;
        }
        // Named first, so the seed that crashes a target is the last line shown.
        std::printf("%s (%zu bytes)\n", seed.string().c_str(), bytes.size());
        std::fflush(stdout);
        runOne(bytes);
    }
    std::printf("%zu seeds replayed\n", seeds.size());
    return 0;
}
