// A main for the ordinary build: replays inputs through a fuzz target's
// entry function, so the seed corpus and every crash reproducer kept in it
// are checked on every test run without libFuzzer.
//   fuzz_replay_<name> PATH...   each PATH a file, or a folder whose files
//                                are replayed in name order
// A crash or an abort of the target fails the run; so does a path that
// cannot be read, and an input that runs longer than the time limit
// (ORVANE_REPLAY_SECONDS in the environment, which the CTest sets by the
// build, more under the sanitizers; 10 s without it): the run ends there,
// naming the input. Each input's time is printed after its name.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

// Under AddressSanitizer one allocation past 2 GB ends the run as libFuzzer's
// default malloc limit does: a count a file merely claims, reserved, fails
// its replay instead of passing on a machine with room to spare.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=2048";
}

namespace {

// What the alarm prints when an input runs out of time: the input's name
// and the limit, made before the input starts.
char timedOut[4200];
size_t timedOutLength = 0;
unsigned limitSeconds = 10;

void onAlarm(int)
{
    // Only what a signal handler may call.
    (void)!write(STDERR_FILENO, timedOut, timedOutLength);
    _exit(1);
}

bool replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "%s (%zu bytes)\n", file.c_str(), bytes.size());
    // A copy of exactly the input's size, so reading past it is caught by
    // the sanitizers as it is under libFuzzer.
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    static uint8_t none = 0;
    const int n = std::snprintf(timedOut, sizeof timedOut, "replay timed out: %s took longer than %u s\n",
                                file.c_str(), limitSeconds);
    timedOutLength = n < 0 ? 0 : std::min(size_t(n), sizeof timedOut - 1);
    const auto start = std::chrono::steady_clock::now();
    alarm(limitSeconds);
    LLVMFuzzerTestOneInput(data.empty() ? &none : data.data(), data.size());
    alarm(0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "  %.3f s\n", took.count());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* limit = std::getenv("ORVANE_REPLAY_SECONDS")) {
        const long seconds = std::strtol(limit, nullptr, 10);
        if (seconds > 0 && seconds < 100000)
            limitSeconds = unsigned(seconds);
    }
    std::signal(SIGALRM, onAlarm);
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path, error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                const bool done = replay(file);
                ok = ok && done;
                replayed += done;
            }
        } else {
            const bool done = replay(path);
            ok = ok && done;
            replayed += done;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return ok ? 0 : 1;
}
