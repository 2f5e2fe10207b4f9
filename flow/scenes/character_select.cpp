/*
 * Runs the screen where the player picks one of three characters and confirms the choice. Step
 * draws and moves the actors and returns 2 once the fade after a confirmed choice is complete;
 * Input turns the stick, buttons and keys into character changes, accepts and cancels. The two
 * meet in selectState, which goes from choosing to dialog to decided, while inputDelay keeps one
 * press from acting twice. The first Step places the actors and resets SelectedCharacter, so it
 * has to come before any Input.
 */
#include "flow/scenes/character_select.h"

#include "common/globals.h"
#include "common/numeric.h"

namespace {

struct PictureFile {
    const char* file;
    int format;
    std::uint32_t key;
};

constexpr std::uint32_t kBlackKey = 0xFF000000u;

// Entry i becomes pictures[i], which DrawActor indexes with the kPicture constants, so the order
// here must match them. The three portraits must stay adjacent, as they are reached by adding the
// variant.
const PictureFile kPictureFiles[kSelectPictureCount] = {
    {"tex\\name1.bmp", 1, kBlackKey},    {"tex\\name2.bmp", 1, kBlackKey},
    {"tex\\telop.bmp", 1, kBlackKey},    {"tex\\SSS3.bmp", 1, kBlackKey},
    {"tex\\fade04.bmp", 1, 0},           {"tex\\seleback.bmp", 1, 0},
    {"tex\\seleparts.bmp", 0, 0},        {"tex\\ctg01.bmp", 0, 0},
    {"tex\\ctg02.bmp", 1, 0},            {"tex\\ctg03.bmp", 1, 0},
};

// Actor slots. Portrait, plate and banner come in two sets used in turn: a
// change of character sends the shown set out and brings the other in.
constexpr int kSlotBackdrop = 0;
constexpr int kSlotPortraitA = 1;
constexpr int kSlotPortraitB = 2;
constexpr int kSlotUpperPanel = 3;
constexpr int kSlotLowerPanel = 4;
constexpr int kSlotPlateA = 5;
constexpr int kSlotPlateB = 6;
constexpr int kSlotBannerA = 7;
constexpr int kSlotBannerB = 8;
// Draw goes through the slots in rising order, so the fade needs a higher slot than everything it
// has to cover.
constexpr int kSlotFade = 16;

// Each band row holds two bands of 800 pixels; one that leaves at one side
// comes back at the other.
struct BandSlot {
    int slot;
    double firstX;
    double againX;
    double y;
    std::int32_t variant;
};
// Positions are centres: 400 covers x 0 to 800, -400 the stretch just left of the screen and 1200
// the one just right of it. Slot 9 therefore starts in view but returns at -400.
constexpr BandSlot kBands[4] = {
    {9, 400, -400, 16, 0},
    {10, 400, 1200, 584, 1},
    {11, -400, -400, 16, 0},
    {12, 1200, 1200, 584, 1},
};

constexpr double kPortraitX = 672;
constexpr double kPortraitY = 279;
constexpr int kSoundChange = 10;
constexpr int kSoundConfirm = 11;

// Steps of one wrap round: 3 + 1 = 4 gives 1, and 1 - 1 = 0 gives 3.
std::int32_t WrapCharacter(std::int32_t character) {
    if (character > 3) {
        return 1;
    }
    if (character < 1) {
        return 3;
    }
    return character;
}

struct ActorSet {
    int portrait;
    int plate;
    int banner;
};
constexpr ActorSet kSetA = {kSlotPortraitA, kSlotPlateA, kSlotBannerA};
constexpr ActorSet kSetB = {kSlotPortraitB, kSlotPlateB, kSlotBannerB};

// The shown set slides out and the other comes in showing character c.
void SwapSets(Actor* actors, const ActorSet& shown, const ActorSet& next, std::int32_t c) {
    // The flag only starts the exit; the old portrait stays active until it has gone, which is
    // what ChangeCharacter waits for.
    actors[shown.portrait].leaving = 1;
    actors[next.portrait].InitMenuPortrait(kPortraitX, kPortraitY, c);
    actors[shown.plate].leaving = 1;
    actors[next.plate].InitMenuNamePlate(198, 52, c);
    actors[shown.banner].leaving = 1;
    actors[next.banner].InitMenuNameBanner(469, 515, c);
}

}  // namespace

// Only loads. Main builds all its scenes before the first frame, so the music must not start until
// SetUp.
CharacterSelectScene::CharacterSelectScene() {
    bgm = PlatSound::CreateOggVorbisStreamFromFile("ogg\\charasele.ogg");
    for (int i = 0; i < kSelectPictureCount; ++i) {
        const PictureFile& file = kPictureFiles[i];
        pictures[i].texture = PlatTexture::CreateFromFile(file.file, file.format, file.key);
        pictures[i].sprite = PlatSprite::Create(8, 1, 0);
        PlatSprite::SetTexture(pictures[i].sprite, 0, pictures[i].texture);
    }
}

CharacterSelectScene::~CharacterSelectScene() {
    PlatSound::Release(bgm);
    for (const SelectPictureHandles& picture : pictures) {
        PlatTexture::Release(picture.texture);
        PlatSprite::Release(picture.sprite);
    }
}

// Runs once, on the first Step. Only set A is brought in, showing character 1 to agree with the
// reset of SelectedCharacter; set B waits for the first change.
void CharacterSelectScene::SetUp() {
    if (!PlatSound::IsPlaying(bgm)) {
        PlatSound::PlayLooped(bgm);
    }
    SelectedCharacter = 1;
    actors[kSlotBackdrop].InitMenuBackdrop(400, 300, 0);
    actors[kSlotPortraitA].InitMenuPortrait(kPortraitX, kPortraitY, 1);
    actors[kSlotUpperPanel].InitMenuPanel(127, 68, 0);
    actors[kSlotLowerPanel].InitMenuPanel(600, 524, 1);
    actors[kSlotPlateA].InitMenuNamePlate(198, 52, 1);
    actors[kSlotBannerA].InitMenuNameBanner(469, 515, 1);
    for (const BandSlot& band : kBands) {
        actors[band.slot].InitMenuBand(band.firstX, band.y, band.variant);
    }
    setupPhase = 1;
}

void CharacterSelectScene::KeepBandsScrolling() {
    for (const BandSlot& band : kBands) {
        if (actors[band.slot].active == 0) {
            actors[band.slot].InitMenuBand(band.againX, band.y, band.variant);
        }
    }
}

void CharacterSelectScene::FadeOut() {
    // Phase 2 marks the fade as placed. Without it every frame would initialise the fade again and
    // it could not progress.
    if (setupPhase == 1) {
        actors[kSlotFade].InitMenuFade(400, 300, 0);
        setupPhase = 2;
    }
    if (PlatSound::IsPlaying(bgm)) {
        // The volume is applied before it is lowered, so the first call still plays at the
        // starting level; after that it drops by 1 a frame and stops at 0.
        PlatSound::SetVolume(bgm, static_cast<float>(bgmVolume));
        bgmVolume -= 1;
        if (bgmVolume <= 0) {
            bgmVolume = 0;
        }
    }
}

std::int32_t CharacterSelectScene::Step() {
    if (setupPhase == 0) {
        SetUp();
    }
    KeepBandsScrolling();
    // This has to come before the alpha test below: on the first decided frame the fade slot still
    // holds the 255 it was built with, and the scene would end without fading.
    if (selectState == kSelectDecided) {
        FadeOut();
    }
    // Every actor is built with alpha 255, so this waits for the fade's own.
    if (actors[kSlotFade].alpha >= 255 && selectState == kSelectDecided) {
        PlatSound::Stop(bgm);
        return 2;
    }
    // Drawing comes before the updates, so a band that goes inactive in the loop below is put back
    // by the next Step before the screen is drawn again.
    Draw();
    for (Actor& actor : actors) {
        if (actor.active != 0) {
            actor.CheckBounds();
            actor.UpdateMenuKind();
        }
    }
    return 1;
}

void CharacterSelectScene::DrawActor(const Actor& actor) {
    int picture = -1;
    switch (actor.kind) {
        case 103:
            picture = kPictureFade;
            break;
        case 104:
            picture = kPictureBackdrop;
            break;
        case 105:
            picture = kPicturePanels;
            break;
        case 106:
            // Variant 2 gives the second portrait picture. Any other variant than 1 to 3 leaves
            // picture at -1 and nothing is drawn, so no neighbouring picture is shown by mistake.
            if (actor.variant >= 1 && actor.variant <= 3) {
                picture = kPicturePortrait1 + actor.variant - 1;
            }
            break;
        case 107:
            picture = kPictureBand;
            break;
        case 108:
            picture = kPictureNamePlate;
            break;
        case 109:
            picture = kPictureNameBanner;
            break;
        default:
            break;
    }
    if (picture < 0) {
        return;
    }
    if (actor.kind >= 107) {
        Plat3D::SetBlendMode(2);  // bands and names glow over the backdrop
    }
    const PlatHandle sprite = pictures[picture].sprite;
    // The actor's position is its centre, the quad's its top left corner: an 800 by 600 picture at
    // (400, 300) starts at (0, 0).
    const PlatRect dst = {static_cast<float>(actor.x - HalfOf(actor.drawW)),
                          static_cast<float>(actor.y - HalfOf(actor.drawH)), static_cast<float>(actor.drawW),
                          static_cast<float>(actor.drawH)};
    const PlatRect src = {static_cast<float>(actor.srcX), static_cast<float>(actor.srcY),
                          static_cast<float>(actor.srcW), static_cast<float>(actor.srcH)};
    PlatSprite::ClearQueue(sprite);
    PlatSprite::QueueQuadRotated(sprite, dst, kScreenDepth, src, AlphaColour(actor.alpha), TruncToInt(actor.spin),
                                 1);
    PlatSprite::FlushQueue(sprite);
    PlatSprite::Render(sprite);
}

void CharacterSelectScene::DrawDialog() {
    const PlatHandle sprite = pictures[kPictureDialog].sprite;
    PlatSprite::ClearQueue(sprite);
    // 300 by 200 at (250, 200) is centred on the 800 by 600 screen; the colour's top byte 0xC8 is
    // an alpha of 200 out of 255, so the actors show through.
    PlatSprite::QueueQuadRotated(sprite, {250, 200, 300, 200}, kScreenDepth, {0, 0, 300, 200}, 0xC8FFFFFFu, 0, 1);
    PlatSprite::FlushQueue(sprite);
    PlatSprite::Render(sprite);
}

// Every quad renders at once, inside one scene pair: the screen shows its
// pictures from its first frame, later slots over earlier ones.
void CharacterSelectScene::Draw() {
    Plat3D::EnableAlphaBlend(1);
    Plat3D::SetBlendMode(1);
    Plat3D::BeginScene();
    for (const Actor& actor : actors) {
        // DrawActor may leave mode 2 set, so each actor starts again from mode 1.
        Plat3D::SetBlendMode(1);
        if (actor.active != 0) {
            DrawActor(actor);
        }
    }
    if (selectState == kSelectDialog) {
        DrawDialog();
    }
    Plat3D::EndScene();
}

// Waits while a portrait is still leaving, so at most two sets are ever in
// play; a held direction acts as soon as the old portrait has gone.
void CharacterSelectScene::ChangeCharacter(std::int32_t direction) {
    if (inputDelay < kSelectInputThreshold || selectState != kSelectChoosing) {
        return;
    }
    Actor& portraitA = actors[kSlotPortraitA];
    Actor& portraitB = actors[kSlotPortraitB];
    if (portraitA.active != 0 && portraitB.active != 0) {
        return;
    }
    SoundRequest[kSoundChange] = 1;
    SelectedCharacter = WrapCharacter(SelectedCharacter + direction);
    inputDelay = 0;
    const std::int32_t c = SelectedCharacter;
    // The active portrait tells which set is shown; no separate variable records it.
    if (portraitA.active != 0) {
        SwapSets(actors, kSetA, kSetB, c);
    } else if (portraitB.active != 0) {
        SwapSets(actors, kSetB, kSetA, c);
    }
}

// The accept that opens the dialog resets the delay, so it never also
// confirms; the confirmation leaves the delay alone, as nothing acts after it.
void CharacterSelectScene::Accept() {
    if (inputDelay >= kSelectInputThreshold && selectState == kSelectChoosing) {
        selectState = kSelectDialog;
        inputDelay = 0;
    }
    if (inputDelay >= kSelectInputThreshold && selectState == kSelectDialog) {
        SoundRequest[kSoundConfirm] = 1;
        selectState = kSelectDecided;
    }
}

// True when the screen is left for the title.
bool CharacterSelectScene::Cancel() {
    // Tested before the dialog case, so a cancel that closes the dialog cannot also leave for the
    // title in the same call. Once the choice is decided neither case applies and the fade cannot
    // be called off.
    if (inputDelay >= kSelectInputThreshold && selectState == kSelectChoosing) {
        PlatSound::Stop(bgm);
        return true;
    }
    if (inputDelay >= kSelectInputThreshold && selectState == kSelectDialog) {
        selectState = kSelectChoosing;
        inputDelay = 0;
    }
    return false;
}

// Returns 3 when the screen is left for the title and 1 otherwise; a confirmed choice is reported
// by Step. Main can call this twice a frame, and pad and keys share inputDelay, so the same
// command from both acts once. Accept is tested before cancel: with both pressed while choosing,
// the dialog opens and the reset delay holds the cancel back.
std::int32_t CharacterSelectScene::Input() {
    ReadScreenInput(pad);
    UpdateInputDelay(pad, inputDelay);
    if (AxisPushedPlus(pad.x)) {
        ChangeCharacter(+1);
    }
    if (AxisPushedMinus(pad.x)) {
        ChangeCharacter(-1);
    }
    if (ButtonPressed(pad, kButtonAccept)) {
        Accept();
    }
    if (ButtonPressed(pad, kButtonCancel) && Cancel()) {
        return 3;
    }
    if (PlatInput::IsKeyDown(kKeyZ)) {
        Accept();
    }
    if (PlatInput::IsKeyDown(kKeyX) && Cancel()) {
        return 3;
    }
    if (PlatInput::IsKeyDown(kKeyRight)) {
        ChangeCharacter(+1);
    }
    if (PlatInput::IsKeyDown(kKeyLeft)) {
        ChangeCharacter(-1);
    }
    return 1;
}
