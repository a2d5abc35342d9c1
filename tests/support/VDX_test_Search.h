#pragma once
// The start of every operation test: a real search of a temporary folder,
// run to its end with its messages taken from a queue (no window), and an
// operation list built from files marked in a view.

#include <string>
#include <string_view>
#include <vector>

#include "engine/VDX_unit_ScanData.h"

namespace vdx {
class TOperationRun;
class TSearchRun;
} // namespace vdx

namespace vdx::test {

// Searches folder (every file below it, nothing protected) with run and
// lets the controller forget the run; true when the search completed.
bool SearchFolder(TSearchRun& run, std::u16string_view folder);

// Marks the files at paths in view of ops' store and builds the operation
// list from that view; true when every file was found and the list holds
// exactly them.
bool MarkAndBuildList(TOperationRun& ops, TViewKind view, const std::vector<std::u16string>& paths);

} // namespace vdx::test
