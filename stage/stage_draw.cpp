// The playing field, drawn once per frame record by record, and the status
// display written over it.
#include <algorithm>

#include "common/globals.h"
#include "common/numeric.h"
#include "stage/stage_scene.h"

namespace {

constexpr float kDepth = 32767.0f;
constexpr int kBlendAlpha = 1;
constexpr int kBlendAdditive = 2;

// White with the record's alpha in the top byte: 150 gives 0x96FFFFFF. Only the low eight bits
// survive the shift, so alpha has to stay within 0 to 255; 256 would come out fully transparent.
std::uint32_t ColourOf(std::int32_t alpha) { return (static_cast<std::uint32_t>(alpha) << 24) | 0xFFFFFFu; }

// What every record gives the draw pass: its destination, centred on its
// position, and its source cell.
template <typename Record>
PlatRect DestinationOf(const Record& r) {
    // A record's x and y are its centre: drawn 64 wide at x 540, its left edge lies at 508.
    return PlatRect{static_cast<float>(r.x - HalfOf(r.drawW)), static_cast<float>(r.y - HalfOf(r.drawH)),
                    static_cast<float>(r.drawW), static_cast<float>(r.drawH)};
}

// The cell keeps its own size, so a record whose draw size differs is scaled: an 800 by 128 cell
// drawn at 400 by 64 appears at half size.
template <typename Record>
PlatRect SourceOf(const Record& r) {
    return PlatRect{static_cast<float>(r.srcX), static_cast<float>(r.srcY), static_cast<float>(r.srcW),
                    static_cast<float>(r.srcH)};
}

// One record on screen at once: clear, queue its one quad, flush, render.
// The quad's values are worked out after the clear, so that nothing of
// them has to outlive a call.
template <typename Record>
void DrawRotated(PlatHandle sprite, const Record& r, std::int32_t angle) {
    PlatSprite::ClearQueue(sprite);
    PlatSprite::QueueQuadRotated(sprite, DestinationOf(r), kDepth, SourceOf(r), ColourOf(r.alpha), angle, 1);
    PlatSprite::FlushQueue(sprite);
    PlatSprite::Render(sprite);
}

// Same sequence as DrawRotated without an angle, for the player's craft, whose record has no spin.
// Rendering at once makes the blend mode in force at the call the one that applies.
template <typename Record>
void DrawPlain(PlatHandle sprite, const Record& r) {
    PlatSprite::ClearQueue(sprite);
    PlatSprite::QueueQuad(sprite, DestinationOf(r), kDepth, SourceOf(r), ColourOf(r.alpha), 1);
    PlatSprite::FlushQueue(sprite);
    PlatSprite::Render(sprite);
}

// The one kind drawn with three angles. spin is cut to an integer as for other actors, while spin2
// and spin3 are passed as they stand.
void DrawRing(PlatHandle sprite, const Actor& a) {
    PlatSprite::ClearQueue(sprite);
    PlatSprite::QueueQuadRotated3(sprite, DestinationOf(a), kDepth, SourceOf(a), ColourOf(a.alpha),
                                  TruncToInt(a.spin), a.spin2, a.spin3, 1);
    PlatSprite::FlushQueue(sprite);
    PlatSprite::Render(sprite);
}

// Relies on the three player pictures being numbered in a row, so character 2 gives kPicPlayer1 +
// 1. The -1 leaves the choice to the caller: DrawPlayerSide draws nothing, ActorPictureOf takes
// the default picture.
int PlayerPictureOf(std::int32_t character) {
    return (character >= 1 && character <= 3) ? kPicPlayer1 + character - 1 : -1;
}

// Both ranges need consecutive picture numbers: kind 15 gives kPicEnemy1 + 14, kind 103 gives
// kPicBoss101 + 2. A kind outside them still gets a picture, the default one.
int EnemyPictureOf(std::int32_t kind) {
    if (kind >= 1 && kind <= 15) {
        return kPicEnemy1 + kind - 1;
    }
    if (kind >= 101 && kind <= 105) {
        return kPicBoss101 + kind - 101;
    }
    return kPicDefault;
}

// Most kinds settle their picture in the switch. The game-over figure and the cut-in break out of
// it, because theirs depends on the character.
int ActorPictureOf(const Actor& a, std::int32_t characterType) {
    switch (a.kind) {
        case kActorRing: return kPicRing;
        case kActorSpark:
        case kActorTinySpark: return kPicParticle;
        case kActorExplosion: return kPicExplosion;
        case kActorShrinkingDot:
        case kActorHomingDot:
        case kActorFallingStreak: return kPicBullet;
        case kActorStageFade: return kPicFade;
        case kActorPlayerDot:
        case kActorTitlePart1: return kPicStageTitle1;
        case kActorSpinningFlash: return kPicCircle;
        case kActorAfterimage: return (a.variant == 2) ? kPicBullet : kPicEnemy1;
        case kActorTitlePart2:
        case kActorBlankStreak: return kPicStageTitle2;
        case kActorTitlePart3:
        case kActorTitlePart4: return kPicStageTitle3;
        case kActorCutInStreak:
        case kActorCaption: return kPicGauge;
        case kActorGameOverFigure:
        case kActorCutIn: break;
        default: return kPicDefault;
    }
    // Variants 4 and 5 are the final boss's cut-in and show the second boss picture whichever
    // character is played.
    if (a.kind == kActorCutIn && (a.variant == 4 || a.variant == 5)) {
        return kPicBoss101 + 1;
    }
    const int picture = PlayerPictureOf(characterType);
    return (picture >= 0) ? picture : kPicDefault;
}

// Player shots additive, items alpha, guards alpha but bomb fields additive.
void DrawPlayerSide(const StageScene& s) {
    // No blend mode is set here: the shots depend on the additive mode that StageScene::Draw sets
    // beforehand.
    for (const PlayerShot& shot : s.playerShots) {
        if (shot.active != 0) {
            DrawRotated(s.SpriteOf(kPicBullet), shot, shot.spin);
        }
    }
    Plat3D::SetBlendMode(kBlendAlpha);
    for (const Item& item : s.items) {
        if (item.active != 0) {
            DrawRotated(s.SpriteOf(kPicItem), item, item.spin);
        }
    }
    for (const Guard& guard : s.guards) {
        if (guard.active == 0) {
            continue;
        }
        // Set again for each guard, since a bomb field earlier in the pool may have left the mode
        // additive.
        Plat3D::SetBlendMode(kBlendAlpha);
        int picture = -1;
        if (guard.kind >= 1 && guard.kind <= 3) {
            picture = kPicGuard1 + guard.kind - 1;
        } else if (guard.kind == 4 || guard.kind == 5) {
            Plat3D::SetBlendMode(kBlendAdditive);
            picture = (guard.kind == 4) ? kPicGuard1 + 3 : kPicDefault;
        }
        // A kind outside 1 to 5 keeps -1 and is not drawn.
        if (picture >= 0) {
            DrawRotated(s.SpriteOf(picture), guard, TruncToInt(guard.spin));
        }
    }
    // The last guard may have been additive. The craft below and the enemies in DrawEnemySide both
    // count on alpha mode from here.
    Plat3D::SetBlendMode(kBlendAlpha);
    const int playerPicture = PlayerPictureOf(SelectedCharacter);
    if (s.player.active == 1 && playerPicture >= 0) {
        DrawPlain(s.SpriteOf(playerPicture), s.player);
    }
}

// The slots of the pool between which the actor pass met the opening fade.
// Nothing moves between that pass and the fade's second drawing over the
// frame picture, so the second drawing reads only this stretch again.
struct FadeSlots {
    // Starting with first above last makes the redraw loop run zero times when no fade was met.
    int first = kActorPoolSize;
    int last = -1;
};

// Enemies alpha; enemy bullets and actors additive.
FadeSlots DrawEnemySide(const StageScene& s) {
    for (const Enemy& enemy : s.enemies) {
        if (enemy.active != 0) {
            DrawRotated(s.SpriteOf(EnemyPictureOf(enemy.kind)), enemy, TruncToInt(enemy.spin));
        }
    }
    Plat3D::SetBlendMode(kBlendAdditive);
    for (const EnemyBullet& bullet : s.enemyBullets) {
        if (bullet.active != 0) {
            DrawRotated(s.SpriteOf(kPicBullet), bullet, bullet.spin);
        }
    }
    FadeSlots fades;
    for (int slot = 0; slot < kActorPoolSize; ++slot) {
        const Actor& actor = s.actors[slot];
        if (actor.active == 0) {
            continue;
        }
        // Looked up for each actor, because neighbouring slots can hold kinds with different
        // pictures.
        const PlatHandle sprite = s.SpriteOf(ActorPictureOf(actor, s.player.characterType));
        if (actor.kind == kActorRing) {
            DrawRing(sprite, actor);
        } else {
            DrawRotated(sprite, actor, TruncToInt(actor.spin));
        }
        // Slots are visited in rising order, so last is simply overwritten: fades in slots 7 and
        // 40 give the stretch 7 to 40.
        if (actor.kind == kActorStageFade) {
            fades.first = std::min(fades.first, slot);
            fades.last = slot;
        }
    }
    return fades;
}

// The frame picture over the field; its black parts are keyed out. The
// opening fade then covers the frame picture too.
void DrawFrameAndFade(const StageScene& s, FadeSlots fades) {
    Plat3D::SetBlendMode(kBlendAlpha);
    const PlatHandle frame = s.SpriteOf(kPicFrame);
    // Serves as both destination and source, so the picture is drawn unscaled from its top left
    // corner.
    const PlatRect screen{0.0f, 0.0f, static_cast<float>(s.screenWidth), static_cast<float>(s.screenHeight)};
    PlatSprite::ClearQueue(frame);
    PlatSprite::QueueQuad(frame, screen, kDepth, screen, 0xFFFFFFFFu, 1);
    PlatSprite::FlushQueue(frame);
    PlatSprite::Render(frame);
    for (int slot = fades.first; slot <= fades.last; ++slot) {
        const Actor& actor = s.actors[slot];
        // The stretch runs from the first fade to the last and can hold free slots and other kinds
        // in between, which must not be drawn twice.
        if (actor.active != 0 && actor.kind == kActorStageFade) {
            DrawRotated(s.SpriteOf(kPicFade), actor, TruncToInt(actor.spin));
        }
    }
}

// For the status display, which runs outside the scene Draw opens: each block brings its own
// scene. If BeginScene fails, the block is skipped for this frame and EndScene is not called.
void RenderBlock(PlatHandle sprite) {
    PlatSprite::FlushQueue(sprite);
    if (Plat3D::BeginScene()) {
        PlatSprite::Render(sprite);
        Plat3D::EndScene();
    }
}

void RenderTextBlock(PlatHandle fontSprite) {
    PlatFontSprite::FlushQueue(fontSprite);
    if (Plat3D::BeginScene()) {
        PlatFontSprite::Render(fontSprite);
        Plat3D::EndScene();
    }
}

constexpr const char* kGaugeFace = "ＭＳ Ｐゴシック";
constexpr const char* kScoreFace = "ＭＳ ゴシック";
constexpr int kTextHeight = 32;
constexpr std::uint32_t kTextBackground = 0xFFFFFF;
// These text colours hold blue in the high byte and red in the low one, the reverse of the sprite
// colours: red is 0x0000FF here but 0xFFFF0000 in DrawDialogueWindow.
constexpr std::uint32_t kGdiBlue = 0xFF0000;
constexpr std::uint32_t kGdiGreen = 0x009B64;
constexpr std::uint32_t kGdiRed = 0x0000FF;
constexpr std::uint32_t kGdiBlack = 0x000000;

// Exactly 30.0 is still blue, while exactly 10.0 is already red.
std::uint32_t GaugeColourOf(double t) {
    if (t >= 30.0) {
        return kGdiBlue;
    }
    if (t > 10.0) {
        return kGdiGreen;
    }
    return kGdiRed;
}

// The message goes in as an argument to "%s", so a percent sign in it would print as it is.
void PrintMessage(const char* message) {
    if (Plat3D::BeginText(kGaugeFace, kTextHeight)) {
        Plat3D::PrintText(444, 311, kGdiRed, kTextBackground, "%s", message);
        Plat3D::EndText();
    }
}

// The backing at a fixed opacity, the "more" sign while the line is fully
// in, then the line itself at its own opacity.
void DrawDialogueWindow(DialogueBox& box, PlatHandle window, PlatHandle fontSprite) {
    const double x = box.windowX[1];
    const double y = box.windowY[1];
    const std::int32_t a = box.windowAlpha[1];
    PlatSprite::ClearQueue(window);
    // The backing reaches 16 pixels left of and above the text position: text at 100, 400 puts it
    // at 84, 384. Its opacity is 0x96, or 150 of 255, whatever the line's alpha.
    PlatSprite::QueueQuad(window, PlatRect{static_cast<float>(x - 16.0), static_cast<float>(y - 16.0), 460.0f, 180.0f},
                          kDepth, PlatRect{0.0f, 0.0f, 460.0f, 180.0f}, 0x96FFFFFFu, 1);
    RenderBlock(window);
    if (a >= 254) {
        PlatFontSprite::ClearQueue(fontSprite);
        PlatFontSprite::QueueText(fontSprite, "▽", static_cast<float>(TruncToInt(x + 360.0)),
                                  static_cast<float>(TruncToInt(y + 100.0)), kDepth, 0xFFFF0000u);
        RenderTextBlock(fontSprite);
    }
    // The sign used this same queue, so it is emptied again before the line goes in.
    PlatFontSprite::ClearQueue(fontSprite);
    PlatFontSprite::QueueText(fontSprite, box.TextOf(1), static_cast<float>(TruncToInt(x)),
                              static_cast<float>(TruncToInt(y)), kDepth, ColourOf(a));
    RenderTextBlock(fontSprite);
}

}  // namespace

// The order of the passes decides what covers what: player side, enemy side, then the frame
// picture with the fade on top. Each pass also inherits the blend mode the one before it left, so
// they cannot be swapped freely.
void StageScene::Draw() {
    Plat3D::EnableAlphaBlend(1);
    Plat3D::SetBlendMode(kBlendAdditive);
    Plat3D::BeginScene();
    DrawPlayerSide(*this);
    const FadeSlots fades = DrawEnemySide(*this);
    DrawFrameAndFade(*this, fades);
    Plat3D::EndScene();
}

void StageScene::DrawHud() {
    if (dialogue.active != 0) {
        // The dialogue advances here, not in a separate update, so a second DrawHud call in one
        // frame would advance it twice. Visibility is read afterwards and reflects this frame's
        // step.
        dialogue.Update();
        if (dialogue.windows[1].visible == 1) {
            DrawDialogueWindow(dialogue, SpriteOf(kPicDialogueWindow), dialogueFontSprite);
        }
    }
    // Read once, so that the colour and the printed digits come from the same value.
    const double t = status.TimeLeft();
    if (Plat3D::BeginText(kGaugeFace, kTextHeight)) {
        Plat3D::PrintText(180, 128, GaugeColourOf(t), kTextBackground, "%5.2f", t);
        Plat3D::EndText();
    }
    if (status.flags[kFlagGameOver] == 1) {
        PrintMessage("GAME OVER");
    }
    if (status.flags[kFlagCleared] == 1) {
        PrintMessage("GAME CLEAR");
    }
    if (Plat3D::BeginText(kScoreFace, kTextHeight)) {
        Plat3D::PrintText(116, 210, kGdiBlack, kTextBackground, "[%6d]匹", status.displayedScore);
        Plat3D::EndText();
    }
}
