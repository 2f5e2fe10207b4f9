/*
 * Exercises a ranking table that reads its file when constructed and rewrites it on Insert. Tests
 * prepare the file as encoded tokens in a private folder, build a table, insert a record, then
 * build a second table to see what really reached the disk. Much of the rest concerns the rewrite:
 * an old file's mode and owner must survive it, and a failed save must leave the old content on
 * disk and the new entry in memory. Cases that need another user, private mounts or a time limit
 * run in a forked child that reports back as text through a pipe.
 */
#include "flow/ranking.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
        // A permission case can leave the folder at 0555, and an ordinary user cannot delete
        // entries from a folder without write permission, so the owner's rights are put back
        // before folder_ is destroyed.
        fs::permissions(folder_.Path(), fs::perms::owner_all, fs::perm_options::add);
    }

public:
    // A file that cannot be opened reads as "", the same as an empty one, so a test that cares
    // about the difference has to ask whether the file exists.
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
        // Splitting comes before decoding: the encoded bytes hold no whitespace, so a name with
        // spaces is still one token here, while splitting decoded text would tear it apart.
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

protected:
    TestSupport::TempFolder folder_{"ranking"};
    std::optional<TestSupport::CurrentFolder> inFolder_;
};

// The file is split at whitespace and the codec works on NUL-terminated text, so an encoded byte
// that became a NUL, a space or one of the codes from tab to carriage return would cut a token
// short.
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
    // Ten records of four tokens: name, score, extra and chara. isNew is not stored, which is why
    // a table read back from disk has it at 0.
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
    // An older mark, planted to see what becomes of it: an insertion clears it, while a score that
    // does not rank leaves it alone.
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
        // Records above the insertion keep their place and those below move down one, the last
        // dropping out. With 500 entering at index 5, after the two equal scores at 3 and 4, the
        // new record 6 is the old record 5 with 400, and the old 50 is gone.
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

// The what text becomes part of the test's name, so it must be unique and hold only letters and
// digits. In the last case eight zeros rank above the new 0 and the two -5 scores below it, giving
// index 8.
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
    // Six spaces keep nothing before the first space, so the name comes back as the default
    // "NoName", while the score 10 still lands in the same record.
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

// Token 4 * i + k is field k of record i, in the order name, score, extra, chara; the tests below
// rely on this when they replace tokens by index. Record 2, for example, is "P2", "980", "-2",
// "3".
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

// Tokens are matched to fields by position, so a bad one still uses up its place. "x123" and "-"
// give no number and leave the scores of records 0 and 1 at 0, "42abc" gives its leading 42, and
// record 2 still reads 980.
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

// What is cut off a long token must not be taken for the next one: record 0 keeps twelve of its
// 300 letters and still reads 1000 as its score. Numbers beyond the field stop at the ends of its
// range, 2147483647 for record 1 and the matching minimum for record 2.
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
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
    // spelled as one int literal with a minus sign.
    EXPECT_EQ(table.GetRecord(2).score, -2147483647 - 1);
    EXPECT_EQ(table.GetRecord(2).extra, -2);
    EXPECT_EQ(table.GetRecord(9).chara, 1);
}

TEST_F(RankingFileTest, BinaryGarbageNeverBreaksTheTable) {
    std::string garbage;
    for (int i = 0; i < 4096; ++i) {
        // The factor 131 is odd, so the low byte runs through all 256 values in each stretch of
        // 256 steps, NUL and whitespace among them.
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

// What a failed rewrite must leave: the old file as it was, and the table in
// memory with the insertion all the same. "" when both hold.
std::string InsertKeepsTheOldFile() {
    // With no file both readings are "" and compare equal, so a caller that expects no file checks
    // for that itself. The score of 5000 beats the 1000 that heads FortyTokens, which puts the
    // entry in record 0.
    const std::string before = RankingFileTest::ReadFile(kRankingFileName);
    RankingTable table;
    table.Insert("WINNER", 5000, 0, 1);
    if (RankingFileTest::ReadFile(kRankingFileName) != before) {
        return "the old file was changed";
    }
    if (std::strcmp(table.GetRecord(0).name, "WINNER") != 0 || table.GetRecord(0).score != 5000) {
        return "the table lost the insertion";
    }
    return "";
}

std::string ReadsBackTheWinner() {
    RankingTable reread;
    if (std::strcmp(reread.GetRecord(0).name, "WINNER") != 0 || reread.GetRecord(0).score != 5000) {
        return "the insertion was not saved";
    }
    return "";
}

constexpr uid_t kNobody = 65534;
// Passed to alarm in the child, whose default signal ends the process, so a read that never
// returns becomes a failed test and not a hanging run.
constexpr unsigned kChildSeconds = 20;

// What some cases need and a test running as root lacks: a user whom file
// permissions bind ("nobody"), a view of the mounts of its own, or a guard
// against a call that never returns. The body runs in a child process and
// returns "" when its checks pass, what failed otherwise, or "skip: why"
// when the case cannot be made on this machine.
struct ChildNeeds {
    bool nobody = false;
    bool ownMounts = false;
};

std::string Prepare(const ChildNeeds& needs) {
    // Done while the process may still be root, since a new mount namespace needs privileges that
    // the change of user below gives up. Making the mounts private keeps what the child mounts
    // from spreading to the rest of the system.
    if (needs.ownMounts &&
        (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
        return std::string("skip: no mount namespace of its own here (") + std::strerror(errno) + ")";
    }
    // The order matters, and the chain stops at the first failure. The folder is handed over while
    // the process may still do so, and groups are dropped before the user, because after setuid it
    // no longer has the right to change them. A run that is not root skips this: file permissions
    // bind it already.
    if (needs.nobody && geteuid() == 0 &&
        (chown(".", kNobody, kNobody) != 0 || setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
         setuid(kNobody) != 0)) {
        return std::string("skip: cannot become the user nobody (") + std::strerror(errno) + ")";
    }
    return "";
}

// Checks made with test macros in the child would change only its own copy of the test state, so
// the body returns its verdict as text and the parent does the checking.
std::string InChild(const ChildNeeds& needs, const std::function<std::string()>& body) {
    int channel[2];
    if (pipe(channel) != 0) {
        return "no pipe";
    }
    // Output still buffered at the fork would exist in both processes and could be written twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        alarm(kChildSeconds);
        std::string result = Prepare(needs);
        if (result.empty()) {
            result = body();
        }
        if (write(channel[1], result.data(), result.size()) < 0) {
            _exit(2);
        }
        // Leaves at once without running destructors or the fixture's teardown, which in the child
        // would act on the folder the parent is still using.
        _exit(0);
    }
    // The parent must drop its own writing end, or the read loop below would never see the end of
    // the pipe once the child has finished.
    close(channel[1]);
    std::string result;
    char chunk[256];
    for (ssize_t n; (n = read(channel[0], chunk, sizeof(chunk))) > 0;) {
        result.append(chunk, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    // A failed fork is noticed only here: the loop above then ended at once, because no process
    // held the writing end any more.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return "no child process";
    }
    if (WIFSIGNALED(status)) {
        return WTERMSIG(status) == SIGALRM ? "still running after " + std::to_string(kChildSeconds) + " s"
                                           : "killed by signal " + std::to_string(WTERMSIG(status));
    }
    return WEXITSTATUS(status) == 0 ? result : "the child failed";
}

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test
// itself. Macro arguments are split at commas outside parentheses, braces and square brackets
// giving no protection, so a body may capture only one variable and a needs value may name only
// one member. The 6 is the length of "skip: ".
#define EXPECT_CHILD(needs, body)                                       \
    do {                                                                \
        const std::string childResult = InChild(needs, body);           \
        if (childResult.rfind("skip: ", 0) == 0) {                      \
            GTEST_SKIP() << childResult.substr(6);                      \
        }                                                               \
        EXPECT_EQ(childResult, "");                                     \
    } while (false)

// 0 stands for a file that cannot be examined, which matches the use of 0 for no file in the case
// tables.
mode_t ModeOf(const char* name) {
    struct stat info {};
    return stat(name, &info) == 0 ? (info.st_mode & 0777) : 0;
}

// The cases a plain rewrite decides by the file's and the folder's
// permissions, for a user other than root.
struct PermissionCase {
    const char* what;
    mode_t fileMode;  // 0: no file
    mode_t folderMode;
    bool staleTemp;
    bool saved;
};
void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.what; }

class RankingPermissionTest : public RankingFileTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(RankingPermissionTest, SavesExactlyWhereAPlainRewriteCould) {
    const PermissionCase c = GetParam();
    EXPECT_CHILD(ChildNeeds{.nobody = true}, [c] {
        // The files are made after Prepare, so they belong to the user under test, and before the
        // folder loses its write permission, which would forbid creating them.
        if (c.fileMode != 0) {
            WriteTokens(FortyTokens());
            chmod(kRankingFileName, c.fileMode);
        }
        if (c.staleTemp) {
            WriteFile(kRankingTempFileName, "left by a killed run");
        }
        chmod(".", c.folderMode);
        if (!c.saved) {
            const std::string kept = InsertKeepsTheOldFile();
            if (!kept.empty() || (c.fileMode == 0 && fs::exists(kRankingFileName))) {
                return kept.empty() ? std::string("a file was made") : kept;
            }
            return std::string();
        }
        RankingTable table;
        table.Insert("WINNER", 5000, 0, 1);
        if (ModeOf(kRankingFileName) != c.fileMode) {
            return std::string("the file's mode changed");
        }
        // A stale temporary file is excused, since in a folder without write permission it cannot
        // be deleted.
        if (!c.staleTemp && fs::exists(kRankingTempFileName)) {
            return std::string("a temporary file is left");
        }
        return ReadsBackTheWinner();
    });
}

// Two rows pull in opposite directions. A 0444 file in a 0755 folder could be replaced by a
// rename, which needs only the folder's permission, yet it must stay, as opening it for writing
// would fail. A 0644 file in a 0555 folder allows no new file and no rename, yet it must be saved,
// so it has to be written in place.
INSTANTIATE_TEST_SUITE_P(
    AsAnotherUser, RankingPermissionTest,
    ::testing::Values(PermissionCase{"ReadOnlyFile", 0444, 0755, false, false},
                      PermissionCase{"ReadOnlyFileInReadOnlyFolder", 0444, 0555, false, false},
                      PermissionCase{"NoFileInReadOnlyFolder", 0, 0555, false, false},
                      PermissionCase{"WritableFileInReadOnlyFolder", 0644, 0555, false, true},
                      PermissionCase{"WritableFileInReadOnlyFolderWithStaleTemp", 0640, 0555, true, true},
                      PermissionCase{"WritableFile", 0600, 0755, true, true}),
    [](const ::testing::TestParamInfo<PermissionCase>& info) { return std::string(info.param.what); });

TEST_F(RankingFileTest, FileOnAReadOnlyMountKeepsItsContent) {
    const std::string folder = folder_.Path();
    EXPECT_CHILD(ChildNeeds{.ownMounts = true}, [folder] {
        WriteTokens(FortyTokens());
        // Two calls are needed because Linux ignores the read-only flag while making a bind mount
        // and honours it on the remount. The chdir matters too: the current folder still refers to
        // the directory under the new mount until the path is entered again. A read-only mount
        // binds root as well, so no change of user is needed.
        if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0 ||
            chdir(folder.c_str()) != 0) {
            return std::string("skip: cannot mount the folder read-only (") + std::strerror(errno) + ")";
        }
        return InsertKeepsTheOldFile();
    });
}

TEST_F(RankingFileTest, FullDiskKeepsTheOldFile) {
    const std::string folder = folder_.Path();
    EXPECT_CHILD(ChildNeeds{.ownMounts = true}, [folder] {
        // The small file system covers the test folder, so the child enters the path again before
        // writing the tokens. It lives in the child's own mount namespace and goes away with it.
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0 || chdir(folder.c_str()) != 0) {
            return std::string("skip: cannot mount a small tmpfs (") + std::strerror(errno) + ")";
        }
        WriteTokens(FortyTokens());
        std::FILE* filler = std::fopen("filler", "w");
        const std::string block(1024, 'x');
        // Each block is flushed by itself so that a lack of space shows up here and not in a later
        // write. A save that truncated the old file before knowing the new one fits would then
        // lose the forty tokens.
        while (filler != nullptr && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        if (filler != nullptr) {
            std::fclose(filler);
        }
        const std::string kept = InsertKeepsTheOldFile();
        return kept.empty() && fs::exists(kRankingTempFileName) ? "a temporary file is left" : kept;
    });
}

// A ranking file made new takes what "w" would give it; one that replaces an
// old file keeps that file's mode, as a plain rewrite does.
struct ModeCase {
    const char* what;
    mode_t mask;
    mode_t oldMode;  // 0: no file
    mode_t staleTempMode;  // 0: none
    mode_t expected;
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.what; }

class RankingModeTest : public RankingFileTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(RankingModeTest, NewFileTakesTheUmaskAndAnOldFileKeepsItsMode) {
    const ModeCase& c = GetParam();
    if (c.oldMode != 0) {
        WriteTokens(FortyTokens());
        chmod(kRankingFileName, c.oldMode);
    }
    if (c.staleTempMode != 0) {
        WriteFile(kRankingTempFileName, "left by a killed run");
        chmod(kRankingTempFileName, c.staleTempMode);
    }
    // The mask belongs to the whole process, so it is put back straight after the save. The files
    // above get their modes from chmod, which the mask does not affect.
    const mode_t previous = umask(c.mask);
    RankingTable table;
    table.Insert("WINNER", 5000, 0, 1);
    umask(previous);
    EXPECT_EQ(ModeOf(kRankingFileName), c.expected);
    EXPECT_EQ(ReadsBackTheWinner(), "");
    EXPECT_FALSE(fs::exists(kRankingTempFileName));
}

// A new file gets 0666 without the masked bits: 022 gives 0644 and 077 gives 0600. A stale
// temporary file at 0600 must not pass its mode on, so 0644 is still expected there. In the last
// row mask 077 would cut 0604 down to 0600, so the old mode has to be set explicitly.
INSTANTIATE_TEST_SUITE_P(
    Modes, RankingModeTest,
    ::testing::Values(ModeCase{"NewUnderUmask022", 022, 0, 0, 0644}, ModeCase{"NewUnderUmask077", 077, 0, 0, 0600},
                      ModeCase{"NewOverStaleTemp", 022, 0, 0600, 0644},
                      ModeCase{"OldKeepsItsModeUnderUmask022", 022, 0640, 0, 0640},
                      ModeCase{"OldKeepsItsModeUnderUmask077", 077, 0604, 0666, 0604}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.what); });

TEST_F(RankingFileTest, RewriteByRootKeepsTheOwner) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    WriteTokens(FortyTokens());
    ASSERT_EQ(chown(kRankingFileName, kNobody, kNobody), 0);
    RankingTable table;
    // A file that root creates and renames into place would belong to root, so the save has to
    // carry owner and group over.
    table.Insert("WINNER", 5000, 0, 1);
    struct stat info {};
    ASSERT_EQ(stat(kRankingFileName, &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNobody);
    EXPECT_EQ(ReadsBackTheWinner(), "");
}

TEST_F(RankingFileTest, LinkOnTheTemporaryNameIsReplacedNotFollowed) {
    TestSupport::TempFolder elsewhere("ranking-victim");
    const std::string victim = elsewhere.File("victim");
    // Following the link would overwrite the victim in the first round and fail in the second,
    // where writes to /dev/full report a full disk. Both rounds must instead end with the save
    // done.
    for (const std::string& target : {victim, std::string("/dev/full")}) {
        WriteTokens(FortyTokens());
        ASSERT_TRUE(elsewhere.Write("victim", std::string("not the ranking")));
        fs::remove(kRankingTempFileName);
        fs::create_symlink(target, kRankingTempFileName);
        RankingTable table;
        table.Insert("WINNER", 5000, 0, 1);
        EXPECT_EQ(elsewhere.Read("victim"), "not the ranking") << target;
        // symlink_status looks at the name itself, so a link moved onto the ranking file's name
        // would be noticed even if its target were a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kRankingFileName))) << target;
        EXPECT_FALSE(fs::exists(fs::symlink_status(kRankingTempFileName))) << target;
        EXPECT_EQ(ReadsBackTheWinner(), "") << target;
    }
}

TEST_F(RankingFileTest, FolderSquattingOnTheTemporaryNameStillLetsTheFileBeRewritten) {
    WriteTokens(FortyTokens());
    // A directory cannot be opened for writing, so this name is of no use for a temporary file,
    // and the old file must be rewritten without one.
    fs::create_directory(kRankingTempFileName);
    RankingTable table;
    table.Insert("WINNER", 5000, 0, 1);
    EXPECT_EQ(ReadsBackTheWinner(), "");
    EXPECT_TRUE(fs::is_directory(kRankingTempFileName));
}

// Anything but a regular file reads as a file that cannot be opened, without
// waiting or reading for ever, and a save leaves it where it is.
struct SpecialCase {
    const char* what;
    void (*make)();
    fs::file_type kind;
};
void PrintTo(const SpecialCase& c, std::ostream* out) { *out << c.what; }

class RankingSpecialFileTest : public RankingFileTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(RankingSpecialFileTest, ReadsAsDefaultsAndIsNeverReplaced) {
    const SpecialCase c = GetParam();
    // Run in a child for the time limit: opening a fifo for reading waits until a writer comes,
    // and /dev/zero never ends.
    EXPECT_CHILD(ChildNeeds{}, [c] {
        c.make();
        RankingTable table;
        if (std::strcmp(table.GetRecord(0).name, "NoName") != 0 || table.GetRecord(0).score != 0) {
            return std::string("read something");
        }
        table.Insert("WINNER", 5000, 0, 1);
        // Looks at the link and not at its target, which for /dev/zero would be a character device
        // and not the expected symlink.
        if (fs::symlink_status(kRankingFileName).type() != c.kind) {
            return std::string("replaced");
        }
        if (fs::exists(fs::symlink_status(kRankingTempFileName))) {
            return std::string("a temporary file is left");
        }
        return std::strcmp(table.GetRecord(0).name, "WINNER") == 0 ? std::string() : "the table lost the insertion";
    });
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RankingSpecialFileTest,
    ::testing::Values(SpecialCase{"Fifo", [] { mkfifo(kRankingFileName, 0644); }, fs::file_type::fifo},
                      SpecialCase{"LinkToDevZero", [] { fs::create_symlink("/dev/zero", kRankingFileName); },
                                  fs::file_type::symlink},
                      SpecialCase{"Folder", [] { fs::create_directory(kRankingFileName); },
                                  fs::file_type::directory}),
    [](const ::testing::TestParamInfo<SpecialCase>& info) { return std::string(info.param.what); });

// Bytes past the read limit are not read: the token the limit cuts keeps
// what lies before it, and every later field keeps its default.
TEST_F(RankingFileTest, ReadingStopsAtTheLimit) {
    const std::vector<std::string> tokens = FortyTokens();
    std::string rest;
    for (const std::string& token : tokens) {
        rest += Shifted(token) + " ";
    }
    // The leading spaces count towards the limit. Two bytes short of it the encoded "P0" just
    // fits, one byte short only its "P" is read, and at the limit nothing is left, so the name
    // stays "NoName". The score lies past the limit in all three cases.
    const struct {
        std::size_t spaces;
        const char* name;
    } cases[] = {{kRankingReadLimit - 2, "P0"}, {kRankingReadLimit - 1, "P"}, {kRankingReadLimit, "NoName"}};
    for (const auto& c : cases) {
        WriteFile(kRankingFileName, std::string(c.spaces, ' ') + rest);
        RankingTable table;
        EXPECT_STREQ(table.GetRecord(0).name, c.name) << c.spaces;
        EXPECT_EQ(table.GetRecord(0).score, 0) << c.spaces;
        EXPECT_STREQ(table.GetRecord(1).name, "NoName") << c.spaces;
    }
}

}  // namespace
