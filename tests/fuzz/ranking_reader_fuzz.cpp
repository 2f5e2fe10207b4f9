// Feeds arbitrary bytes to the ranking reader as the content of "Quorbent",
// then inserts an entry made from the same bytes, as the name entry would,
// and saves. Whatever the bytes, reading must stay inside the table, every
// name must end within its 12 bytes, what the table writes must read back as
// the same table, and the saved file must read back as the table after the
// insertion.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flow/ranking.h"

namespace {

// A name as the reader gives it back: the text up to its first space, or
// the default name when there is none (the name entry's letters never hold
// another separator).
std::string NameAsRead(const char* name) {
    std::string text(name);
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        return "NoName";
    }
    return text.substr(start, text.find(' ', start) - start);
}

bool SameRecords(RankingTable& a, RankingTable& b) {
    for (int i = 0; i < kRankingSize; ++i) {
        const RankingRecord x = a.GetRecord(i);
        const RankingRecord y = b.GetRecord(i);
        if (NameAsRead(x.name) != y.name || x.score != y.score || x.extra != y.extra || x.chara != y.chara ||
            y.isNew != 0) {
            return false;
        }
    }
    return true;
}

// The insertion the bytes ask for: six letters of the name entry's alphabet,
// a score, the extra number of one of the two insertions, a character.
void InsertFromBytes(RankingTable& table, const std::uint8_t* data, std::size_t size) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
    auto byte = [&](std::size_t i) { return i < size ? data[size - 1 - i] : std::uint8_t{0}; };
    char name[7] = {};
    for (int i = 0; i < 6; ++i) {
        name[i] = kLetters[byte(static_cast<std::size_t>(i)) % 27];
    }
    const std::uint32_t score = static_cast<std::uint32_t>(byte(6)) | static_cast<std::uint32_t>(byte(7)) << 8 |
                                static_cast<std::uint32_t>(byte(8)) << 16 | static_cast<std::uint32_t>(byte(9)) << 24;
    table.Insert(name, static_cast<std::int32_t>(score), byte(10) & 1, 1 + byte(11) % 3);
}

}  // namespace

// The table's constructor reads "Quorbent" from the current directory and
// Insert writes it there, so the fuzzer works in an empty folder of its own
// and removes the file after every input: each table starts from the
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

    InsertFromBytes(table, data, size);
    if (access(kRankingTempFileName, F_OK) == 0) {
        std::abort();
    }
    RankingTable saved;
    if (!SameRecords(table, saved)) {
        std::abort();
    }
    unlink(kRankingFileName);
    return 0;
}
