/*
 * Watches the running game from outside and turns changes into short effects on screen and in
 * sound. Update compares the game state, the blocks' lives and the snake's part count with the
 * values kept from the frame before; a difference starts a burst, records a squash or sets a
 * timer. LateUpdate then counts the timers down and writes sizes, colours, the camera's draw
 * offset and the music volume from them. Awake builds the effect objects and reads controller to
 * place its texts, so controller has to be set before the object wakes.
 */
#include "app/Feedback.h"

#include "app/SceneValues.h"
#include "app/sound/SoundRecipes.h"
#include "field/AutoDestroy.h"
#include "field/BlocksManager.h"
#include "flow/GameController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "server/GameData.h"
#include "services/SoundManager.h"
#include "services/SystemLanguage.h"
#include "snake/SnakeMovement.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tv {

namespace {

constexpr const char* kShakeKey = "saved_Shake";

// The anchor is a fraction of the parent measured from the bottom left, so {0.5, 0.74} puts the
// text at half the width and 74 percent of the height. Caption and colour are left to the caller.
Text* HudText(Scene& scene, const char* name, Transform* parent, Vector2 anchor, Vector2 size, int fontSize) {
    GameObject* node = scene.CreateGameObject(name, parent);
    RectTransform* rect = RectTransform::Ensure(*node);
    rect->SetAnchors(anchor, anchor);
    rect->SetSizeDelta(size);
    Text* text = node->AddComponent<Text>();
    text->fontSize = fontSize;
    text->outlineWidth = 4.0f;
    text->outlineColor = Color::Hex(0x3A2A55);
    return text;
}

bool IsBlock(const GameObject& o) {
    return o.CompareTag("Box") || o.CompareTag("SimpleBox");
}

} // namespace

// A missing key counts as on, and a stored value other than 1 as off. WatchSnake asks again at
// each lost part, so a changed option holds from the next one.
bool PlayFeedback::CameraShakeOn() {
    return Preferences::GetInt(kShakeKey, 1) == 1;
}

void PlayFeedback::SetCameraShake(bool on) {
    Preferences::SetInt(kShakeKey, on ? 1 : 0);
}

int PlayFeedback::RedLifeOfChapter(int chapter) {
    return scene::BlockRedLife(std::clamp(chapter, 0, BlocksManager::kChapters - 1));
}

void PlayFeedback::Awake() {
    BuildEffects();
}

void PlayFeedback::BuildEffects() {
    Scene& scene = gameObject()->scene();
    Transform* root = &transform();
    // Bursts live apart from the blocks, so a block removed a frame after breaking keeps its burst.
    for (int i = 0; i < kBursts; ++i) {
        GameObject* o = scene.CreateGameObject("BreakBurst" + std::to_string(i), root);
        auto* burst = o->AddComponent<ParticleEmitter>();
        burst->burstCount = 18;
        burst->startLifetime = 0.5f;
        burst->startSpeed = 3.2f;
        burst->speedVariation = 0.7f;
        burst->startSize = 0.26f;
        burst->endSize = 0.04f;
        burst->duration = 0.5f;
        burst->gravity = {0.0f, -6.0f};
        burst->maxParticles = 24;
        burst->seed = static_cast<uint32_t>(17 + i);
        burst->SetSortingOrder(scene::kPartSortingOrder - 1);
        bursts_.emplace_back(burst);
    }
    GameObject* flash = scene.CreateGameObject("HeadFlash", root);
    auto* flashSprite = flash->AddComponent<SpriteRenderer>();
    flashSprite->sprite = "particle_dot";
    flashSprite->size = {0.62f, 0.62f};
    // The glow stays in the scene at zero alpha and LateUpdate raises it, so a hit makes and
    // destroys no object.
    flashSprite->color = Color(1.0f, 1.0f, 1.0f, 0.0f);
    flashSprite->SetSortingOrder(scene::kPartSortingOrder + 1);
    flashSprite_ = flashSprite;

    // The bursts and the head flash do without a controller. The texts below then stay unset, and
    // the code that writes them tests the reference first.
    GameController* gc = controller.Get();
    if (!gc) {
        return;
    }
    const bool korean = IsSystemLanguageKorean();
    // The ready beat sits over everything of the play layer, in the middle of the course.
    if (CanvasGroup* game = gc->GAME_CG.Get()) {
        Transform* canvas = game->transform().parent();
        Text* ready =
            HudText(scene, "ReadyText", canvas ? canvas : &game->transform(), {0.5f, 0.56f}, {900, 200}, 130);
        ready->text = korean ? "준비!" : "READY";
        ready->color = Color(1.0f, 1.0f, 1.0f, 0.0f);
        ready->outlineWidth = 6.0f;
        readyText_ = ready;
    }
    if (CanvasGroup* over = gc->GAMEOVER_CG.Get()) {
        // A panel under the run's figures keeps them clear of the course behind the dim.
        GameObject* panel = scene.CreateGameObject("GameOverScorePanel", &over->transform());
        RectTransform* panelRect = RectTransform::Ensure(*panel);
        panelRect->SetAnchors({0.5f, 0.71f}, {0.5f, 0.71f});
        panelRect->SetSizeDelta({820, 250});
        Image* panelImage = panel->AddComponent<Image>();
        panelImage->sprite = "ui_panel";
        panelImage->raycastTarget = false;
        overScore_ = HudText(scene, "GameOverScore", &over->transform(), {0.5f, 0.74f}, {900, 120}, 88);
        overScore_.Get()->color = Color::Hex(0xFFE45C);
        overBest_ = HudText(scene, "GameOverBest", &over->transform(), {0.5f, 0.68f}, {960, 80}, 44);
    }
}

void PlayFeedback::Burst(const Vector3& at, Color colour) {
    if (bursts_.empty()) {
        return;
    }
    // The emitters take turns. With eight of them, a ninth break goes back to the first and cuts
    // its burst short if it is still playing.
    ParticleEmitter* burst = bursts_[nextBurst_].Get();
    nextBurst_ = (nextBurst_ + 1) % bursts_.size();
    if (!burst) {
        return;
    }
    burst->transform().SetPosition({at.x, at.y, at.z - 0.1f});
    // A touch lighter than the block, so the puff reads on dark and light themes alike.
    const Color light{colour.r + (1.0f - colour.r) * 0.25f, colour.g + (1.0f - colour.g) * 0.25f,
                      colour.b + (1.0f - colour.b) * 0.25f, 1.0f};
    // A channel of 0.2 becomes 0.2 + 0.8 * 0.25 = 0.4, while 1.0 stays 1.0. Puffs start in this
    // tint and end in the block's own colour at zero alpha.
    burst->startColor = light;
    burst->endColor = Color(colour.r, colour.g, colour.b, 0.0f);
    burst->Stop(true);
    burst->Play();
    ++burstsPlayed_;
}

// Builds this frame's record of living blocks and compares it with the last one by object address.
// The addresses kept in blocks_ are compared but not followed, so an entry may outlast its block
// by a frame. Inactive blocks drop out and count as newly seen when they return.
void PlayFeedback::WatchBlocks() {
    std::vector<GameObject*> found;
    std::vector<GameObject*> single;
    Scene& scene = gameObject()->scene();
    scene.FindGameObjectsWithTag("Box", found);
    scene.FindGameObjectsWithTag("SimpleBox", single);
    found.insert(found.end(), single.begin(), single.end());
    // Ten levels make a chapter: level 37 gives 3 before the clamp.
    const int chapter =
        std::clamp(GameData::Instance().USER_CURRENT_LEVEL / 10, 0, BlocksManager::kChapters - 1);
    const int redLife = RedLifeOfChapter(chapter);
    std::map<GameObject*, Block> now;
    for (GameObject* o : found) {
        if (!o->activeInHierarchy() || !IsBlock(*o)) {
            continue;
        }
        auto* block = o->GetComponent<AutoDestroy>();
        auto* renderer = o->GetComponent<SpriteRenderer>();
        if (!block || !renderer) {
            continue;
        }
        auto before = blocks_.find(o);
        if (before == blocks_.end()) {
            // First sight: the colour scale of this chapter's lives.
            if (block->maxLifeForRed != redLife) {
                block->maxLifeForRed = redLife;
                block->SetBoxColor();
            }
        } else if (block->life < before->second.life) {
            if (block->life <= 0) {
                // The colour comes from the last frame's record, so the burst shows the block as
                // it looked before the breaking hit.
                Burst(o->transform().position(), before->second.colour);
            } else {
                // A hit during a squash starts it again from the block's own size.
                auto running = std::find_if(squashes_.begin(), squashes_.end(), [renderer](const Squash& s) {
                    return s.renderer.Get() == renderer;
                });
                // In a running squash renderer->size is already deformed. Recording it again would
                // make the distorted size the one the block returns to, so just the age is reset.
                if (running != squashes_.end()) {
                    running->age = 0.0f;
                } else {
                    squashes_.push_back({renderer, renderer->size, 0.0f});
                }
            }
        }
        // A broken block is left out of the record. If it is still in the scene on the next frame
        // it counts as newly seen, so it does not burst twice.
        if (block->life > 0) {
            now[o] = {block->life, renderer->color, o->transform().position()};
        }
    }
    blocks_ = std::move(now);
}

void PlayFeedback::WatchSnake() {
    SnakeMovement* s = snake.Get();
    const size_t parts = s ? s->BodyParts.size() : 0;
    if (GameController::gameState == GameState::GAME && parts < parts_) {
        flashLeft_ = kFlashTime;
        if (CameraShakeOn()) {
            shakeLeft_ = kShakeTime;
        }
    }
    // Updated in every state, so parts removed outside GAME are not taken for a hit once play goes
    // on.
    parts_ = parts;
}

void PlayFeedback::WatchStates() {
    const GameState state = GameController::gameState.value();
    const int code = static_cast<int>(state);
    if (code != lastState_) {
        // The direct step from GAMEREADY is required, so a return to GAME from another state, such
        // as GAMEOVER, shows no GO!.
        if (state == GameState::GAME && lastState_ == static_cast<int>(GameState::GAMEREADY)) {
            goLeft_ = kGoTime;
            if (Text* t = readyText_.Get()) {
                t->text = IsSystemLanguageKorean() ? "출발!" : "GO!";
            }
        }
        if (state == GameState::GAMEREADY) {
            if (Text* t = readyText_.Get()) {
                t->text = IsSystemLanguageKorean() ? "준비!" : "READY";
            }
        }
        if (state == GameState::GAMEOVER) {
            ShowGameOverScore();
        }
        musicFading_ = state == GameState::GAMEOVER || state == GameState::GAMECLEAR;
        lastState_ = code;
    }
}

void PlayFeedback::ShowGameOverScore() {
    const bool korean = IsSystemLanguageKorean();
    const int score = GameController::SCORE.value();
    // Takes the larger of the two, so a new record shows even while BESTSCORE still holds the old
    // one.
    const int best = std::max(GameController::BESTSCORE, score);
    const GameController* gc = controller.Get();
    // Percent is a fraction: 0.456 becomes 45.6 and is shown as 46. Without a controller the
    // figure is 0.
    const int percent = gc ? std::clamp(static_cast<int>(std::lround(gc->Percent * 100.0f)), 0, 100) : 0;
    if (Text* t = overScore_.Get()) {
        t->text = (korean ? "점수 " : "SCORE ") + std::to_string(score);
    }
    if (Text* t = overBest_.Get()) {
        t->text = (korean ? "최고 점수 " : "BEST ") + std::to_string(best) + "   " +
                  (korean ? "진행 " : "COURSE ") + std::to_string(percent) + "%";
    }
}

void PlayFeedback::FadeMusic(float dt) {
    const float target = musicFading_ ? 0.0f : 1.0f;
    if (musicFading_) {
        // The level falls by dt / 1.2, so 0.6 seconds into the fade the tunes are at half volume.
        // Leaving the two end states brings back full volume in one step.
        musicLevel_ = std::max(0.0f, musicLevel_ - dt / kMusicFadeTime);
    } else {
        musicLevel_ = target;
    }
    SoundManager* sound = SoundManager::Instance;
    if (!sound) {
        return;
    }
    for (const Ref<AudioSource>& ref : sound->mPlayBGMList) {
        AudioSource* source = ref.Get();
        // Only the stage tunes: the lobby tune may start while the clear is still on screen.
        if (!source || source->gameObject()->name().rfind("Theme", 0) != 0) {
            continue;
        }
        const float volume = sound::kMusicVolume * musicLevel_;
        if (std::fabs(source->volume() - volume) > 1e-4f) {
            source->SetVolume(volume);
        }
    }
}

void PlayFeedback::Update() {
    WatchStates();
    WatchBlocks();
    WatchSnake();
}

void PlayFeedback::LateUpdate() {
    const float dt = Time::deltaTime();
    // Squash: wider and flatter, back to size within kSquashTime.
    for (Squash& s : squashes_) {
        s.age += dt;
        if (SpriteRenderer* r = s.renderer.Get()) {
            // Half a sine wave: nothing at the start, the peak of 0.14 at 0.07 seconds, nothing
            // again at 0.14. At the peak a 1 by 1 block is drawn 1.14 wide and 0.86 high.
            const float k = s.age < kSquashTime ? std::sin(kPi * s.age / kSquashTime) * kSquashAmount : 0.0f;
            r->size = {s.size.x * (1.0f + k), s.size.y * (1.0f - k)};
        }
    }
    // Entries go after the sizes were written. The last step has k = 0, so the exact stored size
    // is back before its entry is dropped.
    squashes_.erase(std::remove_if(squashes_.begin(), squashes_.end(),
                                   [](const Squash& s) { return s.age >= kSquashTime || !s.renderer.Get(); }),
                    squashes_.end());

    // Head flash: a white glow over the head that fades out.
    if (SpriteRenderer* f = flashSprite_.Get()) {
        flashLeft_ = std::max(0.0f, flashLeft_ - dt);
        SnakeMovement* s = snake.Get();
        GameObject* head = s ? s->head() : nullptr;
        if (head && flashLeft_ > 0.0f) {
            const Vector3 p = head->transform().position();
            f->transform().SetPosition({p.x, p.y, p.z - 0.05f});
            // Fades evenly from 0.85: with 0.09 of the 0.18 seconds left the alpha is 0.425.
            f->color = Color(1.0f, 1.0f, 1.0f, 0.85f * flashLeft_ / kFlashTime);
        } else {
            f->color = Color(1.0f, 1.0f, 1.0f, 0.0f);
        }
    }

    // Shake: a quick decaying jitter of the picture, never of the camera itself.
    if (Camera* cam = camera.Get()) {
        shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
        if (shakeLeft_ > 0.0f) {
            // A linear congruential step, where unsigned overflow wraps by the rules of the
            // language. Dropping the low 8 bits leaves 24, so dividing by 16777216 (2 to the 24th)
            // gives a value from 0 to just under 1, hence an angle within one full turn.
            shakeSeed_ = shakeSeed_ * 1664525u + 1013904223u;
            const float angle = static_cast<float>(shakeSeed_ >> 8) / 16777216.0f * 2.0f * kPi;
            const float amount = kShakeAmplitude * shakeLeft_ / kShakeTime;
            cam->drawOffset = {std::cos(angle) * amount, std::sin(angle) * amount};
        } else {
            // Needed after the last jitter, which would otherwise leave the picture off centre.
            cam->drawOffset = {};
        }
    }

    // Ready beat: READY pulses while the stage is set up, GO! rises and fades as play starts.
    if (Text* t = readyText_.Get()) {
        const GameState state = GameController::gameState.value();
        Transform& node = t->transform();
        if (state == GameState::GAMEREADY) {
            const float pulse = 1.0f + 0.06f * std::sin(Time::time() * 2.0f * kPi * 1.5f);
            node.SetLocalScale({pulse, pulse, 1.0f});
            t->color = Color(1.0f, 1.0f, 1.0f, 1.0f);
        } else if (goLeft_ > 0.0f) {
            goLeft_ = std::max(0.0f, goLeft_ - dt);
            // u runs from 0 to 1 over kGoTime. Halfway, at 0.35 seconds, the scale is 1.175 and
            // the alpha 1 - 0.25 = 0.75, so most of the fading comes late.
            const float u = 1.0f - goLeft_ / kGoTime;
            const float grow = 1.0f + 0.35f * u;
            node.SetLocalScale({grow, grow, 1.0f});
            t->color = Color(1.0f, 0.9f, 0.35f, 1.0f - u * u);
        } else {
            t->color = Color(1.0f, 1.0f, 1.0f, 0.0f);
        }
    }

    FadeMusic(dt);
    if (Camera* cam = camera.Get(); cam && barColourOfChapter) {
        const int chapter =
            std::clamp(GameData::Instance().USER_CURRENT_LEVEL / 10, 0, BlocksManager::kChapters - 1);
        cam->barColor = barColourOfChapter(chapter);
    }
}

} // namespace tv
