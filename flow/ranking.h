#pragma once
// The ten-place ranking and its file "Quorbent" beside the program.
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int kRankingSize = 10;
constexpr int kRankingNameBytes = 12;
constexpr int kRankingTokenBytes = 200;
// A real file is about 400 bytes; what lies past this many is never read,
// as tokens past the 40th are not.
constexpr std::size_t kRankingReadLimit = 1u << 20;

class RankingRecord {
public:
    virtual ~RankingRecord() {}

    char name[kRankingNameBytes + 1] = "NoName";
    std::int32_t score = 0;
    std::int32_t extra = 0;
    // A default entry names the first character, so the list always has a
    // character to show for it.
    std::int32_t chara = 1;
    std::int32_t isNew = 0;
};

class RankingTable {
public:
    // Ten default records, then whatever of the file scans.
    RankingTable();
    virtual char* Encode(char* text);
    virtual char* Decode(char* text);
    virtual ~RankingTable();
    // Places the entry below every record whose score is at least as high,
    // then rewrites the file, also when nothing was placed.
    virtual void Insert(const char* name, int score, int extra, int chara);
    virtual RankingRecord* Records();
    virtual RankingRecord GetRecord(int index);

    // The file's 40 tokens read from, or written to, an open stream; no more
    // than kRankingReadLimit bytes are read.
    void ReadFrom(std::FILE* file);
    // False when any write fails.
    bool WriteTo(std::FILE* file);
    // Rewrites "Quorbent" through a file beside it that is renamed over it
    // only once it is completely on disk; where the folder takes no new
    // file, rewrites a writable "Quorbent" where it is. A "Quorbent" the game
    // may not write, or that is no regular file, is left alone. False when
    // nothing was saved: the old file is as it was, unless a rewrite in place
    // failed part-way.
    bool Save();

private:
    int NextByte(std::FILE* file);
    bool ReadToken(std::FILE* file);
    void ScanName(char* name);
    void ScanNumber(std::int32_t* field);
    bool WriteToken(std::FILE* file);
    bool WriteSynced(int fd);
    bool SaveInPlace();

    RankingRecord records_[kRankingSize];
    char tokenBuffer_[kRankingTokenBytes];
    std::size_t bytesLeftToRead_ = 0;
};

extern const char* const kRankingFileName;
extern const char* const kRankingTempFileName;
