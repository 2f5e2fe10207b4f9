#include "flow/ranking.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

const char* const kRankingFileName = "Quorbent";
const char* const kRankingTempFileName = "Quorbent.tmp";

namespace {

// Moves every printable byte (0x20 to 0x7E) to 0xA0..0xFE, clear of NUL and
// of whitespace, so a shifted name with spaces is still one token.
constexpr unsigned char kShift = 0x80;

// The whitespace that separates tokens: space, tab, line feed, vertical
// tab, form feed, carriage return.
bool IsSeparator(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

RankingTable::RankingTable() {
    std::memset(tokenBuffer_, 0, sizeof(tokenBuffer_));
    std::FILE* file = std::fopen(kRankingFileName, "r");
    if (file == nullptr) {
        return;
    }
    ReadFrom(file);
    std::fclose(file);
}

RankingTable::~RankingTable() {}

char* RankingTable::Encode(char* text) {
    for (int i = 0; i < kRankingTokenBytes && text[i] != '\0'; ++i) {
        text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) + kShift);
    }
    return text;
}

char* RankingTable::Decode(char* text) {
    for (int i = 0; i < kRankingTokenBytes && text[i] != '\0'; ++i) {
        text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) - kShift);
    }
    return text;
}

RankingRecord* RankingTable::Records() { return records_; }

RankingRecord RankingTable::GetRecord(int index) { return records_[index]; }

// Skips separators, then keeps at most 199 bytes of the token so the buffer
// always ends in a NUL; the rest of a longer token is dropped, so the
// following tokens stay in their places. False at the end of the file.
bool RankingTable::ReadToken(std::FILE* file) {
    std::memset(tokenBuffer_, 0, sizeof(tokenBuffer_));
    int c = std::fgetc(file);
    while (c != EOF && IsSeparator(c)) {
        c = std::fgetc(file);
    }
    if (c == EOF) {
        return false;
    }
    int length = 0;
    while (c != EOF && !IsSeparator(c)) {
        if (length < kRankingTokenBytes - 1) {
            tokenBuffer_[length] = static_cast<char>(c);
            ++length;
        }
        c = std::fgetc(file);
    }
    return true;
}

// As "%12s" reads: the first run of non-separator bytes, at most 12 of them;
// a buffer without one leaves the name as it was.
void RankingTable::ScanName(char* name) {
    const char* p = tokenBuffer_;
    while (*p != '\0' && IsSeparator(static_cast<unsigned char>(*p))) {
        ++p;
    }
    if (*p == '\0') {
        return;
    }
    int length = 0;
    while (length < kRankingNameBytes && p[length] != '\0' &&
           !IsSeparator(static_cast<unsigned char>(p[length]))) {
        ++length;
    }
    std::memcpy(name, p, length);
    name[length] = '\0';
}

// As "%d" reads: separators, an optional sign, decimal digits up to the first
// other byte. Without a digit the field keeps its value; a number beyond the
// range of the field saturates rather than wrapping.
void RankingTable::ScanNumber(std::int32_t* field) {
    const char* p = tokenBuffer_;
    while (*p != '\0' && IsSeparator(static_cast<unsigned char>(*p))) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return;
    }
    std::int64_t value = 0;
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > limit) {
            value = limit;
        }
    }
    *field = static_cast<std::int32_t>(negative ? -value : value);
}

// Forty tokens in record order, name, score, extra, character; every step
// runs whatever the earlier ones found.
void RankingTable::ReadFrom(std::FILE* file) {
    for (RankingRecord& record : records_) {
        for (int field = 0; field < 4; ++field) {
            if (!ReadToken(file)) {
                continue;
            }
            Decode(tokenBuffer_);
            switch (field) {
                case 0:
                    ScanName(record.name);
                    break;
                case 1:
                    ScanNumber(&record.score);
                    break;
                case 2:
                    ScanNumber(&record.extra);
                    break;
                default:
                    ScanNumber(&record.chara);
                    break;
            }
        }
    }
}

bool RankingTable::WriteToken(std::FILE* file) {
    Encode(tokenBuffer_);
    const bool ok = std::fputs(tokenBuffer_, file) >= 0;
    return std::fputc(' ', file) != EOF && ok;
}

bool RankingTable::WriteTo(std::FILE* file) {
    bool ok = true;
    for (const RankingRecord& record : records_) {
        std::memset(tokenBuffer_, 0, sizeof(tokenBuffer_));
        std::snprintf(tokenBuffer_, sizeof(tokenBuffer_), "%s", record.name);
        ok = WriteToken(file) && ok;
        const std::int32_t numbers[3] = {record.score, record.extra, record.chara};
        for (std::int32_t number : numbers) {
            std::memset(tokenBuffer_, 0, sizeof(tokenBuffer_));
            std::snprintf(tokenBuffer_, sizeof(tokenBuffer_), "%d", static_cast<int>(number));
            ok = WriteToken(file) && ok;
        }
    }
    return ok;
}

namespace {

// Makes the rename itself durable; a folder that cannot be opened or synced
// costs only that, the new file is already in place.
void SyncCurrentFolder() {
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

}  // namespace

// A crash or a full disk in the middle of a plain rewrite would lose the
// whole ranking, so the new content goes to a file beside it first and only
// a complete, synced copy replaces the old one.
bool RankingTable::Save() {
    std::FILE* file = std::fopen(kRankingTempFileName, "w");
    if (file == nullptr) {
        return false;
    }
    bool ok = WriteTo(file);
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(kRankingTempFileName, kRankingFileName) == 0) {
        SyncCurrentFolder();
        return true;
    }
    std::remove(kRankingTempFileName);
    return false;
}

void RankingTable::Insert(const char* name, int score, int extra, int chara) {
    int place = 0;
    while (place < kRankingSize && records_[place].score >= score) {
        ++place;
    }
    if (place < kRankingSize) {
        for (int i = kRankingSize - 1; i > place; --i) {
            records_[i] = records_[i - 1];
        }
        RankingRecord& record = records_[place];
        const std::size_t length = strnlen(name, kRankingNameBytes);
        std::memcpy(record.name, name, length);
        record.name[length] = '\0';
        record.score = score;
        record.extra = extra;
        record.chara = chara;
        for (RankingRecord& other : records_) {
            other.isNew = 0;
        }
        record.isNew = 1;
    }
    Save();
}
