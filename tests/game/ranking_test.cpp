#include "flow/ranking.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in a folder of its own, since the table always works on
// "Quorbent" in the current directory.
class RankingFileTest : public ::testing::Test {
protected:
    void SetUp() override { inFolder_.emplace(folder_.Path()); }
    void TearDown() override {
        inFolder_.reset();
        fs::permissions(folder_.Path(), fs::perms::owner_all, fs::perm_options::add);
    }

    static std::string ReadFile(const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteFile(const char* name, const std::string& content) {
        std::ofstream out(name, std::ios::binary);
        out << content;
    }
    // The file's own form of a token, without its separator.
    static std::string Shifted(std::string text) {
        RankingTable codec;
        codec.Encode(text.data());
        return text;
    }
    static std::vector<std::string> Unshifted(const std::string& file) {
        std::vector<std::string> tokens;
        std::istringstream in(file);
        for (std::string token; in >> token;) {
            RankingTable codec;
            codec.Decode(token.data());
            tokens.push_back(token);
        }
        return tokens;
    }
    // A file of the given plain tokens, each followed by the separator.
    static void WriteTokens(const std::vector<std::string>& tokens, const std::string& separator = " ") {
        std::string content;
        for (const std::string& token : tokens) {
            content += Shifted(token) + separator;
        }
        WriteFile(kRankingFileName, content);
    }
    static void SetScores(RankingTable& table, const std::vector<int>& scores) {
        for (int i = 0; i < kRankingSize; ++i) {
            RankingRecord& record = table.Records()[i];
            std::snprintf(record.name, sizeof(record.name), "R%d", i);
            record.score = scores[i];
            record.extra = i;
            record.chara = 1 + i % 3;
        }
    }

    TestSupport::TempFolder folder_{"ranking"};
    std::optional<TestSupport::CurrentFolder> inFolder_;
};

TEST_F(RankingFileTest, ShiftKeepsPrintableBytesClearOfNulAndWhitespaceAndUndoes) {
    RankingTable table;
    for (int c = 0x20; c <= 0x7E; ++c) {
        char text[2] = {static_cast<char>(c), '\0'};
        table.Encode(text);
        const unsigned char shifted = static_cast<unsigned char>(text[0]);
        EXPECT_NE(shifted, 0) << c;
        EXPECT_FALSE(shifted == ' ' || (shifted >= '\t' && shifted <= '\r')) << c;
        table.Decode(text);
        EXPECT_EQ(text[0], c);
    }
}

TEST_F(RankingFileTest, WithoutFileTenDefaultsAndTheFirstInsertWritesThem) {
    RankingTable table;
    for (int i = 0; i < kRankingSize; ++i) {
        const RankingRecord record = table.GetRecord(i);
        EXPECT_STREQ(record.name, "NoName");
        EXPECT_EQ(record.score, 0);
        EXPECT_EQ(record.extra, 0);
        EXPECT_EQ(record.isNew, 0);
    }
    table.Insert("Noname", 0, 1, 1);  // ranks nowhere: every default scores 0
    const std::string file = ReadFile(kRankingFileName);
    EXPECT_EQ(file.find('\n'), std::string::npos);
    EXPECT_EQ(file.find("  "), std::string::npos);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.back(), ' ');
    const std::vector<std::string> tokens = Unshifted(file);
    ASSERT_EQ(tokens.size(), 40u);
    for (int i = 0; i < kRankingSize; ++i) {
        EXPECT_EQ(tokens[4 * i], "NoName");
        EXPECT_EQ(tokens[4 * i + 1], "0");
        EXPECT_EQ(tokens[4 * i + 2], "0");
        EXPECT_EQ(tokens[4 * i + 3], std::to_string(table.GetRecord(i).chara));
    }
    EXPECT_FALSE(fs::exists(kRankingTempFileName));
}

struct InsertCase {
    const char* what;
    std::vector<int> scores;
    int score;
    int expectedIndex;  // -1: nothing inserted
};

class RankingInsertTest : public RankingFileTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(RankingInsertTest, PlacesBelowEveryEqualOrHigherScoreAndRewrites) {
    const InsertCase& c = GetParam();
    RankingTable table;
    SetScores(table, c.scores);
    table.Records()[2].isNew = 1;
    RankingTable before = table;
    table.Insert("NEWONE", c.score, 7, 2);
    ASSERT_TRUE(fs::exists(kRankingFileName)) << "rewritten even when nothing ranks";
    for (int i = 0; i < kRankingSize; ++i) {
        const RankingRecord got = table.GetRecord(i);
        if (i == c.expectedIndex) {
            EXPECT_STREQ(got.name, "NEWONE");
            EXPECT_EQ(got.score, c.score);
            EXPECT_EQ(got.extra, 7);
            EXPECT_EQ(got.chara, 2);
            EXPECT_EQ(got.isNew, 1);
            continue;
        }
        const int from = (c.expectedIndex >= 0 && i > c.expectedIndex) ? i - 1 : i;
        const RankingRecord want = before.GetRecord(from);
        EXPECT_STREQ(got.name, want.name) << i;
        EXPECT_EQ(got.score, want.score) << i;
        EXPECT_EQ(got.isNew, c.expectedIndex >= 0 ? 0 : want.isNew) << i;
    }
    RankingTable reread;
    for (int i = 0; i < kRankingSize; ++i) {
        EXPECT_EQ(reread.GetRecord(i).score, table.GetRecord(i).score);
        EXPECT_STREQ(reread.GetRecord(i).name, table.GetRecord(i).name);
        EXPECT_EQ(reread.GetRecord(i).isNew, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RankingInsertTest,
    ::testing::Values(
        InsertCase{"AmongEquals", {900, 800, 700, 500, 500, 400, 300, 200, 100, 50}, 500, 5},
        InsertCase{"AboveAll", {900, 800, 700, 500, 500, 400, 300, 200, 100, 50}, 901, 0},
        InsertCase{"EqualToTenth", {900, 800, 700, 500, 500, 400, 300, 200, 100, 50}, 50, -1},
        InsertCase{"BeatsOnlyTenth", {900, 800, 700, 500, 500, 400, 300, 200, 100, 50}, 51, 9},
        InsertCase{"NegativeScoresRankBelowZero", {0, 0, 0, 0, 0, 0, 0, 0, -5, -5}, 0, 8}),
    [](const ::testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.what); });

TEST_F(RankingFileTest, LongNameIsCutToTwelveBytes) {
    RankingTable table;
    table.Insert("ABCDEFGHIJKLMNOPQRST", 10, 0, 1);
    EXPECT_STREQ(table.GetRecord(0).name, "ABCDEFGHIJKL");
    RankingTable reread;
    EXPECT_STREQ(reread.GetRecord(0).name, "ABCDEFGHIJKL");
}

TEST_F(RankingFileTest, NamesReadBackUpToTheirFirstSpace) {
    RankingTable table;
    table.Insert("ABCDEF", 30, 0, 3);
    table.Insert("AB CDE", 20, 5, 2);
    table.Insert("      ", 10, 0, 1);
    EXPECT_EQ(Unshifted(ReadFile(kRankingFileName)).size(), 40u) << "a name with spaces is one token";

    RankingTable reread;
    EXPECT_STREQ(reread.GetRecord(0).name, "ABCDEF");
    EXPECT_STREQ(reread.GetRecord(1).name, "AB");
    EXPECT_STREQ(reread.GetRecord(2).name, "NoName");
    for (int i = 0; i < kRankingSize; ++i) {
        EXPECT_EQ(reread.GetRecord(i).score, table.GetRecord(i).score);
        EXPECT_EQ(reread.GetRecord(i).extra, table.GetRecord(i).extra);
        EXPECT_EQ(reread.GetRecord(i).chara, table.GetRecord(i).chara);
        EXPECT_EQ(reread.GetRecord(i).isNew, 0);
    }
}

std::vector<std::string> FortyTokens() {
    std::vector<std::string> tokens;
    for (int i = 0; i < kRankingSize; ++i) {
        tokens.push_back("P" + std::to_string(i));
        tokens.push_back(std::to_string(1000 - 10 * i));
        tokens.push_back(std::to_string(-i));
        tokens.push_back(std::to_string(1 + i % 3));
    }
    return tokens;
}

TEST_F(RankingFileTest, AnyWhitespaceBetweenTokensReadsTheSame) {
    for (const char* separator : {" ", "\n", "\r\n", " \t\v\f "}) {
        WriteTokens(FortyTokens(), separator);
        RankingTable table;
        for (int i = 0; i < kRankingSize; ++i) {
            const RankingRecord record = table.GetRecord(i);
            EXPECT_EQ(record.name, "P" + std::to_string(i)) << separator;
            EXPECT_EQ(record.score, 1000 - 10 * i);
            EXPECT_EQ(record.extra, -i);
            EXPECT_EQ(record.chara, 1 + i % 3);
        }
    }
}

TEST_F(RankingFileTest, ShorterFileKeepsDefaultsAfterItsLastToken) {
    std::vector<std::string> tokens = FortyTokens();
    tokens.resize(6);  // record 0 whole, record 1's name and score
    WriteTokens(tokens);
    RankingTable table;
    EXPECT_STREQ(table.GetRecord(0).name, "P0");
    EXPECT_EQ(table.GetRecord(0).chara, 1);
    EXPECT_STREQ(table.GetRecord(1).name, "P1");
    EXPECT_EQ(table.GetRecord(1).score, 990);
    EXPECT_EQ(table.GetRecord(1).extra, 0);
    EXPECT_EQ(table.GetRecord(1).chara, RankingRecord().chara);
    for (int i = 2; i < kRankingSize; ++i) {
        EXPECT_STREQ(table.GetRecord(i).name, "NoName");
        EXPECT_EQ(table.GetRecord(i).score, 0);
    }
}

TEST_F(RankingFileTest, TokenThatIsNoNumberKeepsTheDefaultAndItsPlace) {
    std::vector<std::string> tokens = FortyTokens();
    tokens[1] = "x123";
    tokens[5] = "-";
    tokens[6] = "42abc";
    WriteTokens(tokens);
    RankingTable table;
    EXPECT_EQ(table.GetRecord(0).score, 0);
    EXPECT_EQ(table.GetRecord(0).extra, 0);  // read from the third token as usual
    EXPECT_EQ(table.GetRecord(1).score, 0);
    EXPECT_EQ(table.GetRecord(1).extra, 42);
    EXPECT_EQ(table.GetRecord(2).score, 980);
}

TEST_F(RankingFileTest, OversizedTokensAreCutAndTheRestStaysInPlace) {
    std::vector<std::string> tokens = FortyTokens();
    tokens[0] = std::string(300, 'N');
    tokens[5] = std::string(250, '9');  // far beyond the field: saturates
    tokens[9] = "-" + std::string(250, '9');
    WriteTokens(tokens);
    RankingTable table;
    EXPECT_EQ(std::string(table.GetRecord(0).name), std::string(12, 'N'));
    EXPECT_EQ(table.GetRecord(0).score, 1000);
    EXPECT_STREQ(table.GetRecord(1).name, "P1");
    EXPECT_EQ(table.GetRecord(1).score, 2147483647);
    EXPECT_EQ(table.GetRecord(1).extra, -1);
    EXPECT_EQ(table.GetRecord(2).score, -2147483647 - 1);
    EXPECT_EQ(table.GetRecord(2).extra, -2);
    EXPECT_EQ(table.GetRecord(9).chara, 1);
}

TEST_F(RankingFileTest, BinaryGarbageNeverBreaksTheTable) {
    std::string garbage;
    for (int i = 0; i < 4096; ++i) {
        garbage.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
    }
    WriteFile(kRankingFileName, garbage);
    RankingTable table;
    for (int i = 0; i < kRankingSize; ++i) {
        EXPECT_LE(std::strlen(table.GetRecord(i).name), 12u);
    }
    table.Insert("ABCDEF", 5, 0, 1);
    EXPECT_EQ(fs::directory_iterator(folder_.Path())->path().filename(), kRankingFileName)
        << "nothing but the ranking file is left behind";
}

// The old file must survive every failed rewrite, and the table in memory
// keeps the insertion all the same.
void ExpectOldFileKept(RankingTable& table, const std::string& before, const std::string& after) {
    EXPECT_EQ(after, before);
    EXPECT_STREQ(table.GetRecord(0).name, "WINNER");
    EXPECT_EQ(table.GetRecord(0).score, 5000);
}

TEST_F(RankingFileTest, FolderSquattingOnTheTemporaryNameKeepsTheOldFile) {
    WriteTokens(FortyTokens());
    const std::string before = ReadFile(kRankingFileName);
    fs::create_directory(kRankingTempFileName);
    RankingTable table;
    table.Insert("WINNER", 5000, 0, 1);
    ExpectOldFileKept(table, before, ReadFile(kRankingFileName));
    EXPECT_TRUE(fs::is_directory(kRankingTempFileName));
}

TEST_F(RankingFileTest, FullDiskKeepsTheOldFile) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to stand in for a full disk";
    }
    WriteTokens(FortyTokens());
    const std::string before = ReadFile(kRankingFileName);
    fs::create_symlink("/dev/full", kRankingTempFileName);
    RankingTable table;
    table.Insert("WINNER", 5000, 0, 1);
    ExpectOldFileKept(table, before, ReadFile(kRankingFileName));
}

TEST_F(RankingFileTest, ReadOnlyFolderKeepsTheOldFile) {
    WriteTokens(FortyTokens());
    const std::string before = ReadFile(kRankingFileName);
    fs::permissions(folder_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (std::FILE* probe = std::fopen("probe", "w")) {
        std::fclose(probe);
        GTEST_SKIP() << "this user writes into read-only folders (root)";
    }
    RankingTable table;
    table.Insert("WINNER", 5000, 0, 1);
    ExpectOldFileKept(table, before, ReadFile(kRankingFileName));
}

TEST_F(RankingFileTest, FolderWhereTheFileShouldBeReadsAsDefaults) {
    fs::create_directory(kRankingFileName);
    RankingTable table;
    EXPECT_STREQ(table.GetRecord(0).name, "NoName");
    table.Insert("WINNER", 5000, 0, 1);
    EXPECT_TRUE(fs::is_directory(kRankingFileName));
    EXPECT_FALSE(fs::exists(kRankingTempFileName));
    EXPECT_STREQ(table.GetRecord(0).name, "WINNER");
}

}  // namespace
