// Feeds arbitrary bytes to the ranking reader as the content of "Quorbent".
// Whatever the bytes, reading must stay inside the table, every name must
// end within its 12 bytes, and what the table writes back must read back as
// the same table.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flow/ranking.h"

namespace {

bool SameRecords(RankingTable& a, RankingTable& b) {
    for (int i = 0; i < kRankingSize; ++i) {
        const RankingRecord x = a.GetRecord(i);
        const RankingRecord y = b.GetRecord(i);
        if (std::strcmp(x.name, y.name) != 0 || x.score != y.score || x.extra != y.extra ||
            x.chara != y.chara || x.isNew != y.isNew) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The table's constructor reads "Quorbent" from the current directory, so
// every table here is made in an empty folder of its own and starts from the
// defaults alone.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/ranking-fuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string content(reinterpret_cast<const char*>(data), size);
    FILE* in = fmemopen(content.data(), content.size() == 0 ? 1 : content.size(), "r");
    if (in == nullptr) {
        return 0;
    }
    if (content.empty()) {
        std::fgetc(in);  // an empty file: nothing to read
    }
    RankingTable table;
    table.ReadFrom(in);
    std::fclose(in);
    for (int i = 0; i < kRankingSize; ++i) {
        const RankingRecord record = table.GetRecord(i);
        if (strnlen(record.name, sizeof(record.name)) > static_cast<std::size_t>(kRankingNameBytes)) {
            std::abort();
        }
    }

    char* written = nullptr;
    std::size_t writtenSize = 0;
    FILE* out = open_memstream(&written, &writtenSize);
    if (out == nullptr) {
        return 0;
    }
    if (!table.WriteTo(out)) {
        std::abort();
    }
    std::fclose(out);
    FILE* again = fmemopen(written, writtenSize, "r");
    if (again == nullptr) {
        std::free(written);
        return 0;
    }
    RankingTable reread;
    reread.ReadFrom(again);
    std::fclose(again);
    std::free(written);
    if (!SameRecords(table, reread)) {
        std::abort();
    }
    return 0;
}
