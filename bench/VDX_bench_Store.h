#pragma once
// A grouped store of many files for the benchmarks of the views and the
// windows over them: files of 10 to 50 per folder, names from a small word
// list with numbers (so many names repeat), sizes up to 3 MB (so many sizes
// repeat), one file in fifty empty. The same seed gives the same store.

#include <cstdint>

#include "engine/VDX_unit_ScanData.h"

namespace vdx::bench {

// A small fast generator (xorshift): the same seed, the same sequence.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    std::uint64_t m_state;
};

// Empties store, adds fileCount files of at most maxSize bytes as a scan
// would and groups them. A small maxSize makes nearly every file share its
// size with another, so that Same size lists nearly all of them.
void FillAndGroup(TScanData& store, std::uint32_t fileCount, std::uint32_t maxSize = 3'000'000);

} // namespace vdx::bench
