#pragma once
// The ten-place ranking and its file "Quorbent" beside the program.
#include <cstdint>
#include <cstdio>

constexpr int kRankingSize = 10;
constexpr int kRankingNameBytes = 12;
constexpr int kRankingTokenBytes = 200;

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

    // The file's 40 tokens read from, or written to, an open stream.
    void ReadFrom(std::FILE* file);
    // False when any write fails.
    bool WriteTo(std::FILE* file);
    // Rewrites "Quorbent" through a file beside it that is renamed over it
    // only once it is completely on disk. False, with the old file left as
    // it was, when any step fails.
    bool Save();

private:
    bool ReadToken(std::FILE* file);
    void ScanName(char* name);
    void ScanNumber(std::int32_t* field);
    bool WriteToken(std::FILE* file);

    RankingRecord records_[kRankingSize];
    char tokenBuffer_[kRankingTokenBytes];
};

extern const char* const kRankingFileName;
extern const char* const kRankingTempFileName;
