#pragma once
// A search over a temporary tree, run to its end the way the command line
// runs it (no window, snapshots under a lock), with the operation run over
// its results: what the operation windows are shown on.

#include <QString>
#include <string>
#include <vector>

#include "engine/VDX_unit_SearchRun.h"
#include "operations/VDX_unit_OperationRun.h"
#include "tests/support/VDX_test_TempTree.h"

namespace vdx::uitest {

class TSearchedTree {
public:
    TSearchedTree() = default;
    TSearchedTree(const TSearchedTree&) = delete;
    TSearchedTree& operator=(const TSearchedTree&) = delete;

    const test::TTempTree& Tree() const { return m_tree; }
    // The tree's root with every link resolved, as the search records it.
    std::string Root() const;
    TSearchRun& Run() { return m_run; }
    TOperationRun& Ops() { return m_ops; }
    TScanData& Store() { return m_run.Store(); }

    // Searches the whole tree (files of every name, sub-folders included);
    // false when the search did not complete.
    bool Search();
    // Marks the files at the paths relative to the tree in view; false when
    // one of them is not in the store or has no group there.
    bool Mark(TViewKind view, const std::vector<std::string>& relative);
    // The file index of a path relative to the tree, -1 when not found.
    std::int32_t FileOf(const std::string& relative);

private:
    test::TTempTree m_tree;
    TSearchRun m_run;
    TOperationRun m_ops{m_run};
};

} // namespace vdx::uitest
