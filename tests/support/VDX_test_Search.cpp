#include "tests/support/VDX_test_Search.h"

#include <memory>

#include "engine/VDX_unit_Marks.h"
#include "engine/VDX_unit_Messages.h"
#include "engine/VDX_unit_SearchRun.h"
#include "operations/VDX_unit_OperationRun.h"
#include "platform/VDX_unit_Threads.h"
#include "tests/support/VDX_test_GateCaller.h"

namespace vdx::test {

bool SearchFolder(TSearchRun& run, std::u16string_view folder) {
    TSearchSet set;
    auto path = std::make_unique<TSearchData>();
    path->SearchPath = std::u16string(folder);
    set.AddOwned(std::move(path));
    TMessageQueue queue;
    TMutexCaller caller;
    if (!run.StartSearch(set, &queue, &caller, false, false, false))
        return false;
    const bool ended = WaitFor(queue, kMsgSearchWaiterDone);
    run.SearchFinished();
    return ended && run.Store().Status().m_searchDone;
}

bool MarkAndBuildList(TOperationRun& ops, TViewKind view,
                      const std::vector<std::u16string>& paths) {
    TScanData& store = ops.Store();
    for (const std::u16string& path : paths) {
        bool found = false;
        for (std::uint32_t i = 0; i < store.FileCount() && !found; ++i)
            if (store.FullPath(i) == path)
                found = SetFileMark(store, view, TFileIndex{i}, true);
        if (!found)
            return false;
    }
    return ops.BuildList(view) == 0 &&
           ops.List().Count() == static_cast<std::int32_t>(paths.size());
}

} // namespace vdx::test
