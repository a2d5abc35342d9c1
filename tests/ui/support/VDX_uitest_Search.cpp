#include "tests/ui/support/VDX_uitest_Search.h"

#include <memory>

#include "engine/VDX_unit_Marks.h"
#include "engine/VDX_unit_Messages.h"
#include "platform/VDX_unit_Text.h"
#include "platform/VDX_unit_Threads.h"
#include "tests/support/VDX_test_Files.h"

namespace vdx::uitest {

std::string TSearchedTree::Root() const {
    return test::Canonical(m_tree.Root());
}

bool TSearchedTree::Search() {
    TSearchSet set;
    auto path = std::make_unique<TSearchData>();
    path->SearchPath = DecodeFileName(Root());
    path->fileFilter.FLT_Include = u"*";
    set.AddOwned(std::move(path));
    TMessageQueue queue;
    TMutexCaller caller;
    if (!m_run.StartSearch(set, &queue, &caller, false, false, false))
        return false;
    TPostedMessage message;
    bool ended = false;
    while (!ended && queue.Take(message, 20'000))
        ended = message.code == kMsgSearchWaiterDone;
    if (!ended)
        return false;
    m_run.SearchFinished();
    return m_run.Store().Status().m_searchDone;
}

std::int32_t TSearchedTree::FileOf(const std::string& relative) {
    const std::u16string full = DecodeFileName(Root() + "/" + relative);
    const TScanData& store = m_run.Store();
    for (std::uint32_t i = 0; i < store.FileCount(); ++i)
        if (store.FullPath(i) == full)
            return static_cast<std::int32_t>(i);
    return -1;
}

bool TSearchedTree::Mark(TViewKind view, const std::vector<std::string>& relative) {
    for (const std::string& rel : relative) {
        const std::int32_t file = FileOf(rel);
        if (file < 0 || !SetFileMark(m_run.Store(), view, TFileIndex{file}, true))
            return false;
    }
    return true;
}

} // namespace vdx::uitest
