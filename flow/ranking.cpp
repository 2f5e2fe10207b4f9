#include "flow/ranking.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Only a regular file is a ranking: a FIFO would hold the start of the game
// for ever and a device such as /dev/zero would never end, so anything else
// reads as a file that cannot be opened. The open does not wait for a FIFO's
// writer.
std::FILE* OpenRankingFile() {
    const int fd = ::open(kRankingFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info;
    std::FILE* file = nullptr;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        file = ::fdopen(fd, "r");
    }
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

}  // namespace

RankingTable::RankingTable() {
    std::memset(tokenBuffer_, 0, sizeof(tokenBuffer_));
    std::FILE* file = OpenRankingFile();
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

// The next byte of the file, or EOF once the file or the read limit ends.
int RankingTable::NextByte(std::FILE* file) {
    if (bytesLeftToRead_ == 0) {
        return EOF;
    }
    --bytesLeftToRead_;
    return std::fgetc(file);
}

// Skips separators, then keeps at most 199 bytes of the token so the buffer
// always ends in a NUL; the rest of a longer token is dropped, so the
// following tokens stay in their places. False at the end of the file.
bool RankingTable::ReadToken(std::FILE* file) {
    std::memset(tokenBuffer_, 0, sizeof(tokenBuffer_));
    int c = NextByte(file);
    while (c != EOF && IsSeparator(c)) {
        c = NextByte(file);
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
        c = NextByte(file);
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
    bytesLeftToRead_ = kRankingReadLimit;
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
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

enum class OldFile { kNone, kWritable, kKept };

// Whether a plain rewrite could write the "Quorbent" there is now. A rename
// would replace a file whatever its own permission says, so a file this
// user may not write, one on a read-only disk, or anything but a regular
// file must be kept as it is. The open neither empties the file nor waits
// for a FIFO's reader.
OldFile CheckOldFile(struct stat* info) {
    const int fd = ::open(kRankingFileName, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? OldFile::kNone : OldFile::kKept;
    }
    const bool regular = ::fstat(fd, info) == 0 && S_ISREG(info->st_mode);
    ::close(fd);
    return regular ? OldFile::kWritable : OldFile::kKept;
}

// The new file is made with 0666 less the umask, as "w" makes it; one that
// replaces an old file keeps that file's mode and, where this user may give
// it, its owner, as a plain rewrite keeps them.
void KeepModeAndOwner(int fd, const struct stat& old) {
    ::fchmod(fd, old.st_mode & 0777);
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Another user's file becomes this user's, as after any rename.
        }
    }
}

}  // namespace

// Every byte written and synced; the descriptor is closed in every case.
bool RankingTable::WriteSynced(int fd) {
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        ::close(fd);
        return false;
    }
    bool ok = WriteTo(file);
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

bool RankingTable::SaveInPlace() {
    const int fd = ::open(kRankingFileName, O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 && WriteSynced(fd);
}

// A crash or a full disk in the middle of a plain rewrite would lose the
// whole ranking, so the new content goes to a file beside it first and only
// a complete, synced copy replaces the old one. A stale temporary file of a
// killed run is removed first, and the temporary file is made afresh, never
// through a link, so no other file is ever written.
bool RankingTable::Save() {
    struct stat old {};
    const OldFile state = CheckOldFile(&old);
    if (state == OldFile::kKept) {
        return false;
    }
    ::unlink(kRankingTempFileName);
    const int fd = ::open(kRankingTempFileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A folder that takes no new file still lets a writable file be
        // rewritten where it is; a disk too full for one more file is too
        // full for that.
        const bool diskFull = errno == ENOSPC || errno == EDQUOT;
        return state == OldFile::kWritable && !diskFull && SaveInPlace();
    }
    if (state == OldFile::kWritable) {
        KeepModeAndOwner(fd, old);
    }
    if (WriteSynced(fd) && std::rename(kRankingTempFileName, kRankingFileName) == 0) {
        SyncCurrentFolder();
        return true;
    }
    ::unlink(kRankingTempFileName);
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
