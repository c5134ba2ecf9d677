// Enciphers and deciphers 16 MiB in electronic code book mode with our Blowfish and, in the same
// run, with nettle's; checks that both give the same bytes and prints the speed ratio
// (target: ours at least 0.8 of nettle's speed).
#include "stringcipher.h"

#include <benchmark/benchmark.h>
#include <nettle/blowfish.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Feeds one fixed pseudo-random buffer to both ciphers, each keyed once with the same key. Google
// Benchmark first times a full encrypt and decrypt pass per iteration for each cipher. After that,
// main compares the cipher texts and stops with exit code 1 if they differ, so a ratio is printed
// only for matching output. The ratio comes from separate timing loops that keep the fastest pass
// of each cipher.
constexpr size_t kDataSize = 16 << 20;  // 16 MiB
constexpr int kRatioRounds = 7;         // passes of each cipher for the printed ratio
constexpr uint8_t kKey[42] = {0x5a, 0x13, 0x77, 0x01, 0xfe, 0x88, 0x42, 0x09, 0x3c, 0xd1, 0x6e, 0x2b, 0x90, 0x44,
                              0x17, 0xa5, 0xc8, 0x3f, 0x61, 0x0d, 0xb2, 0x7a, 0xe9, 0x55, 0x26, 0x8c, 0x31, 0xf4,
                              0x0b, 0x98, 0x4d, 0xa7, 0x12, 0x6b, 0xd8, 0x3e, 0x81, 0xc5, 0x2f, 0x74, 0xe0, 0x59};

// A linear congruential generator with a fixed start gives the same bytes on every call, so both
// ciphers see equal input. Unsigned arithmetic wraps at 32 bits by definition. The byte is taken
// from bit 16 upwards because the low bits of such a generator repeat quickly; the first state,
// 1103527590, gives 198.
std::vector<uint8_t> MakeData()
{
    std::vector<uint8_t> data(kDataSize);
    uint32_t state = 1;
    for (uint8_t& byte : data) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return data;
}

struct TCiphers {
    TCiphers()
    {
        ours.SetKey(kKey, sizeof kKey);
        // nettle takes the length before the key, the reverse of SetKey.
        blowfish_set_key(&nettle, sizeof kKey, kKey);
    }
    TBlowfish ours;
    blowfish_ctx nettle;
};

const TCiphers& Ciphers()
{
    // Both key schedules are built on the first call and then shared read-only. SameCipherText has
    // made that call before BestSeconds runs, so the printed ratio holds no key setup.
    static const TCiphers ciphers;
    return ciphers;
}

// Works in place: deciphering restores the input, so repeated passes start from the same bytes
// without a fresh copy.
void RoundTripOurs(std::vector<uint8_t>& buffer)
{
    Ciphers().ours.EncryptBlocks(buffer.data(), buffer.size());
    Ciphers().ours.DecryptBlocks(buffer.data(), buffer.size());
}

void RoundTripNettle(std::vector<uint8_t>& buffer)
{
    blowfish_encrypt(&Ciphers().nettle, buffer.size(), buffer.data(), buffer.data());
    blowfish_decrypt(&Ciphers().nettle, buffer.size(), buffer.data(), buffer.data());
}

void BM_BlowfishOurs(benchmark::State& state)
{
    std::vector<uint8_t> buffer = MakeData();
    for (auto _ : state) {
        RoundTripOurs(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    // The factor 2 counts both directions: each iteration processes 32 MiB.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * static_cast<int64_t>(kDataSize));
}
BENCHMARK(BM_BlowfishOurs)->Unit(benchmark::kMillisecond);

void BM_BlowfishNettle(benchmark::State& state)
{
    std::vector<uint8_t> buffer = MakeData();
    for (auto _ : state) {
        RoundTripNettle(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * static_cast<int64_t>(kDataSize));
}
BENCHMARK(BM_BlowfishNettle)->Unit(benchmark::kMillisecond);

template <typename RoundTrip>
double BestSeconds(RoundTrip roundTrip)
{
    std::vector<uint8_t> buffer = MakeData();
    double best = 1e30;
    for (int round = 0; round < kRatioRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        roundTrip(buffer);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // The minimum is kept because other load can only lengthen a pass.
        best = std::min(best, took.count());
    }
    return best;
}

bool SameCipherText()
{
    std::vector<uint8_t> ours = MakeData();
    std::vector<uint8_t> theirs = ours;
    Ciphers().ours.EncryptBlocks(ours.data(), ours.size());
    blowfish_encrypt(&Ciphers().nettle, theirs.size(), theirs.data(), theirs.data());
    return ours == theirs;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!SameCipherText()) {
        std::printf("blowfish: cipher texts differ from nettle's\n");
        return 1;
    }
    const double ours = BestSeconds(RoundTripOurs);
    const double theirs = BestSeconds(RoundTripNettle);
    // The ratio divides times, so nettle's goes on top: 100 ms for ours against 80 ms for nettle
    // gives 0.80.
    std::printf("blowfish 16 MiB enc+dec: ours %.1f ms, nettle %.1f ms, speed ratio %.2f (target >= 0.80)\n",
                ours * 1e3, theirs * 1e3, theirs / ours);
    benchmark::Shutdown();
    return 0;
}
