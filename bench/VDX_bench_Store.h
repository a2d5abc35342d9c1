#pragma once
// A grouped store of many files for the benchmarks of the views and the
// windows over them: files of 10 to 50 per folder, names from a small word
// list with numbers (so many names repeat), sizes up to 3 MB (so many sizes
// repeat), one file in fifty empty. The same seed gives the same store.

#include <cstdint>

#include "engine/VDX_unit_ScanData.h"

namespace vdx::bench {

// Empties store, adds fileCount files of at most maxSize bytes as a scan
// would and groups them. A small maxSize makes nearly every file share its
// size with another, so that Same size lists nearly all of them.
void FillAndGroup(TScanData& store, std::uint32_t fileCount, std::uint32_t maxSize = 3'000'000);

} // namespace vdx::bench
