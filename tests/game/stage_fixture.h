#pragma once
// A stage object on a fresh record device, and short ways to read its trace.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/globals.h"
#include "platform/record/record.h"
#include "stage/stage_scene.h"

// A folder of its own under the tests' scratch folder, with the given files
// (relative paths with '/', each holding contents). The process id keeps
// tests running side by side out of each other's files.
inline std::string MakeAssetFolder(const std::string& name,
                                   const std::vector<std::pair<std::string, std::string>>& files) {
    const char* tmp = std::getenv("STG_TEST_TMP");
    std::string root = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name + "-" + std::to_string(::getpid());
    ::mkdir(tmp != nullptr ? tmp : "/tmp", 0755);
    ::mkdir(root.c_str(), 0755);
    for (const auto& [path, contents] : files) {
        const std::string full = root + "/" + path;
        const std::string folder = full.substr(0, full.rfind('/'));
        ::mkdir(folder.c_str(), 0755);
        if (std::FILE* f = std::fopen(full.c_str(), "wb")) {
            std::fwrite(contents.data(), 1, contents.size(), f);
            std::fclose(f);
        }
    }
    return root;
}

class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record::Reset();
        SelectedCharacter = 1;
        std::srand(1);
        stage = std::make_unique<StageScene>();
    }
    void TearDown() override {
        stage.reset();
        SelectedCharacter = 1;
    }

    StageScene& S() { return *stage; }
    std::int32_t Steps(int n) {
        std::int32_t result = 0;
        for (int i = 0; i < n; ++i) {
            result = stage->Step();
        }
        return result;
    }
    PlatHandle Sprite(int picture) const { return stage->pictures[picture].sprite; }

    // The trace as "op" or "op@handle" lines, for order checks.
    static std::vector<std::string> Ops(bool withHandles = false) {
        std::vector<std::string> ops;
        for (const Record::TraceEntry& e : Record::Trace()) {
            ops.push_back(withHandles ? e.op + "@" + std::to_string(e.handle) : e.op);
        }
        return ops;
    }
    static int Count(const std::string& op) { return static_cast<int>(Record::TraceOf(op).size()); }
    static std::vector<std::string> Texts(const std::string& op) {
        std::vector<std::string> texts;
        for (const Record::TraceEntry& e : Record::TraceOf(op)) {
            texts.push_back(e.text);
        }
        return texts;
    }

    std::unique_ptr<StageScene> stage;
};

// The stage's player alive mid-field, driven straight through its update
// with no keys unless a test holds them.
class StagePlayerTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        std::memset(InputFlags, 0, sizeof InputFlags);
        std::memset(SoundRequest, 0, sizeof SoundRequest);
        P().active = 1;
        P().x = 540.0;
        P().y = 300.0;
    }
    void TearDown() override {
        std::memset(InputFlags, 0, sizeof InputFlags);
        StageTest::TearDown();
    }

    Player& P() { return S().player; }
};
