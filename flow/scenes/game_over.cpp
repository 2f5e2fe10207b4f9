#include "flow/scenes/game_over.h"

#include <cstring>

#include "common/globals.h"

namespace {

const char* const kFace = "ＭＳ Ｐゴシック";
constexpr std::uint32_t kBlack = 0x000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFu;
constexpr std::uint32_t kRed = 0x0000FFu;  // GDI colours are 0x00BBGGRR
constexpr int kShownRows = 9;              // the tenth entry ranks but is not listed
constexpr int kSoundLetter = 0;
constexpr int kSoundAccept = 11;

// The letters of a name in the order Up steps through them.
const char kLetterCycle[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
constexpr int kLetterCount = sizeof(kLetterCycle) - 1;

// Row 0 with a character number outside 1 to 3 shows no character; later
// such rows repeat the row before.
const char* CharacterText(std::int32_t chara, const char* previous) {
    switch (chara) {
        case 1:
            return "豆腐くん";
        case 2:
            return "豆腐ちゃん";
        case 3:
            return "大根君";
        default:
            return previous;
    }
}

}  // namespace

GameOverScene::GameOverScene() {
    gameOverSprite = PlatSprite::Create(8, 1, 0);
    gameOverTexture = PlatTexture::CreateFromFile("tex\\gameover.bmp", 1, 0xFF000000u);
    PlatSprite::SetTexture(gameOverSprite, 0, gameOverTexture);
}

GameOverScene::~GameOverScene() {
    PlatTexture::Release(gameOverTexture);
    PlatSprite::Release(gameOverSprite);
}

// Places nothing unless a file brought a score below 0, but always rewrites
// the file, which creates it on the first game over.
void GameOverScene::Qualify() {
    rankingTable.Insert("Noname", 0, 1, 1);
    entryState = kEntryRanked;
    if (LastScore > rankingTable.GetRecord(kRankingSize - 1).score) {
        nameCursor = 0;
    } else {
        nameCursor = kNameSaved;
        entryState = kEntryNotRanked;
    }
}

// While the name is entered only the letters up to the cursor show, the one
// under it on red.
void GameOverScene::DrawEntry() {
    if (!Plat3D::BeginText(kFace, 32)) {
        return;
    }
    Plat3D::PrintText(32, 420, kBlack, kWhite, "入賞おめでとう！！");
    for (int i = 0; i <= nameCursor && i < kNameLetters; ++i) {
        Plat3D::PrintText(64 + 32 * i, 470, kBlack, i == nameCursor ? kRed : kWhite, "%c", entryName[i]);
    }
    Plat3D::EndText();
}

void GameOverScene::DrawNotRanked() {
    if (!Plat3D::BeginText(kFace, 32)) {
        return;
    }
    Plat3D::PrintText(64, 470, kBlack, kWhite, "残念入賞成らず、タイトルに戻ろう");
    Plat3D::EndText();
}

void GameOverScene::DrawRankingList() {
    const char* chara = "";
    for (int i = 0; i < kShownRows; ++i) {
        const RankingRecord record = rankingTable.GetRecord(i);
        chara = CharacterText(record.chara, chara);
        if (!Plat3D::BeginText(kFace, 16)) {
            continue;
        }
        const int x = 96 + 36 * i;
        const int y = 48 + 48 * i;
        Plat3D::PrintText(x, y, kBlack, kWhite, "名前　%s　スコア　%d　使用キャラ　%s", record.name,
                          static_cast<int>(record.score), chara);
        if (record.isNew == 1) {
            Plat3D::PrintText(x, y, kBlack, kRed, "名前　%s　スコア　%d　使用キャラ　%s", record.name,
                              static_cast<int>(record.score), chara);
        }
        Plat3D::EndText();
    }
}

void GameOverScene::StepLetter(bool forward) {
    char& letter = entryName[nameCursor];
    const char* at = std::strchr(kLetterCycle, letter);
    int index = (at != nullptr && letter != '\0') ? static_cast<int>(at - kLetterCycle) : 0;
    index = (index + (forward ? 1 : kLetterCount - 1)) % kLetterCount;
    letter = kLetterCycle[index];
}

// At most one action a frame, since each sets inputDelay to 0; but once the
// name is finished the letter keys only ask for their sound, every frame.
std::int32_t GameOverScene::HandleInput() {
    ReadScreenInput(pad);
    UpdateInputDelay(pad, inputDelay);
    const auto ready = [this] { return inputDelay >= kGameOverInputThreshold; };
    if (ready() && (AxisPushedPlus(pad.y) || PlatInput::IsKeyDown(kKeyUp))) {
        SoundRequest[kSoundLetter] = 1;
        if (nameCursor < kNameLetters) {
            StepLetter(true);
            inputDelay = 0;
        }
    }
    if (ready() && (AxisPushedMinus(pad.y) || PlatInput::IsKeyDown(kKeyDown))) {
        SoundRequest[kSoundLetter] = 1;
        if (nameCursor < kNameLetters) {
            StepLetter(false);
            inputDelay = 0;
        }
    }
    if (ready() && AcceptHeld(pad)) {
        SoundRequest[kSoundAccept] = 1;
        if (nameCursor == kNameSaved) {
            return 3;
        }
        if (nameCursor < kNameLetters) {
            nameCursor += 1;
        }
        inputDelay = 0;
    }
    if (ready() && CancelHeld(pad)) {
        if (nameCursor < kNameLetters && nameCursor > 0) {
            nameCursor -= 1;
        }
        inputDelay = 0;
    }
    if (ready() && FinishHeld(pad)) {
        if (nameCursor < kNameLetters) {
            for (int i = nameCursor; i < kNameLetters; ++i) {
                entryName[i] = ' ';
            }
            nameCursor = kNameFinished;
        }
        inputDelay = 0;
    }
    return 2;
}

std::int32_t GameOverScene::Step() {
    if (entryState == kEntryFirstFrame) {
        Qualify();
    }
    // No blend state of its own: the stage or the ending left alpha blending
    // on in mode 1.
    DrawLate(gameOverSprite, {0, 0, 800, 600}, {0, 0, 800, 600}, kOpaqueWhite);
    if (entryState == kEntryRanked) {
        DrawEntry();
    }
    if (entryState == kEntryNotRanked) {
        DrawNotRanked();
    }
    if (nameCursor == kNameFinished) {
        rankingTable.Insert(entryName, LastScore, 0, SelectedCharacter);
        nameCursor = kNameSaved;
    }
    DrawRankingList();
    return HandleInput();
}
