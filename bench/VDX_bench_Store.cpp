#include "bench/VDX_bench_Store.h"

#include <string>

#include "engine/VDX_unit_Grouping.h"

namespace vdx::bench {

namespace {

const char16_t* const kWords[] = {u"report", u"final", u"draft", u"invoice",
                                  u"photo",  u"scan",  u"notes", u"backup"};
const char16_t* const kExtensions[] = {u".jpg", u".JPG", u".pdf", u".txt", u""};

void AppendNumber(std::u16string& out, std::uint32_t value) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    out += digits;
}

} // namespace

void FillAndGroup(TScanData& store, std::uint32_t fileCount, std::uint32_t maxSize) {
    TRandom rng(42);
    store.ClearForNewSearch();
    std::u16string path;
    std::u16string name;
    std::uint32_t added = 0;
    std::int32_t root = store.AddFolder(0, 0, 0, true, u"/home/user/");
    for (std::uint32_t folderNo = 0; added < fileCount; ++folderNo) {
        path = u"/home/user/";
        path += kWords[rng.Below(8)];
        AppendNumber(path, folderNo);
        path += u'/';
        std::int32_t folder = store.AddFolder(0, 0, static_cast<std::uint32_t>(root), false, path);
        std::uint32_t inFolder = 10 + rng.Below(41);
        for (std::uint32_t k = 0; k < inFolder && added < fileCount; ++k) {
            name = kWords[rng.Below(8)];
            AppendNumber(name, rng.Below(20000));
            name += kExtensions[rng.Below(5)];
            std::uint64_t size = rng.Below(50) == 0 ? 0 : 1 + rng.Below(maxSize);
            if (store.AddFile(0, static_cast<std::uint32_t>(folder), name, size,
                              132000000000000000LL + rng.Below(1u << 20), 0x20) == 0)
                ++added;
        }
    }
    RunGrouping(store);
}

} // namespace vdx::bench
