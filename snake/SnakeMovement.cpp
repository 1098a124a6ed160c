/*
 * Drives a snake made of pooled parts, where BodyParts holds the head first and each later part
 * eases toward the one before it. SpawnBodyParts and ReviveBodyParts set firstPart and queue
 * AddBodyPart by name, so the next addition becomes the head and later ones attach to the tail.
 * Update then chooses the movement from GameController::gameState. The power-ups share speed,
 * saveSpeed and two flags, so GameStag has to store the stage's speed in saveSpeed before a
 * power-up adds to it. Jumps, fire balls and countdowns run as coroutines that recheck their state
 * after each physics step.
 */
#include "snake/SnakeMovement.h"

#include "field/LevelDesign.h"
#include "flow/GameController.h"
#include "lobby/UIManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Button.h"
#include "server/GameData.h"
#include "services/SoundManager.h"
#include "snake/HitBoxBehavior.h"
#include "snake/Jump.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {
Vector2 PointerWorld() {
    Camera* camera = Camera::main();
    if (!camera) {
        return {};
    }
    return camera->ScreenToWorldPoint(Input::mousePosition()).xy();
}

void SetX(Transform& t, float x) {
    Vector3 p = t.position();
    t.SetPosition({x, p.y, p.z});
}

void PlaySound(const char* name) {
    if (SoundManager* sound = SoundManager::Instance) {
        sound->Play(name, "MainGame");
    }
}

void StopSound(const char* name) {
    if (SoundManager* sound = SoundManager::Instance) {
        sound->Stop(name, "MainGame");
    }
}

// The in-game item shop's hold, once the lobby offers it.
template <class UI>
bool ShopHolds(UI* ui) {
    // The test sits inside a template so that the branch not taken is discarded: this compiles
    // whether or not the UI type has both members.
    if constexpr (requires(UI & u) {
                      u.CheckIsDetailShop();
                      u.isBuy;
                  }) {
        return ui && (ui->CheckIsDetailShop() || ui->isBuy);
    } else {
        (void)ui;
        return false;
    }
}

// Accepts a null head and a part without a "GodMode" child, so callers can pass head() unchecked.
void ShowShield(GameObject* head, bool shown) {
    Transform* shield = head ? head->transform().Find("GodMode") : nullptr;
    if (shield) {
        shield->gameObject()->SetActive(shown);
    }
}
} // namespace

// Invoke and CancelInvoke find these methods by string, so a renamed method needs its name changed
// here and at each call.
SnakeMovement::SnakeMovement() {
    RegisterInvokable("AddBodyPart", &SnakeMovement::AddBodyPart);
    RegisterInvokable("SetInitSnakePos", &SnakeMovement::SetInitSnakePos);
    RegisterInvokable("OffBooster", &SnakeMovement::OffBooster);
    RegisterInvokable("PlayFireRunSound", &SnakeMovement::PlayFireRunSound);
    RegisterInvokable("SetReviveMode", &SnakeMovement::SetReviveMode);
}

SnakeMovement::~SnakeMovement() = default;

void SnakeMovement::Start() {
    IsUserAni = false;
    isCollision = false;
    if (GameController* gc = GC.Get()) {
        gc->GameStage.Subscribe(this, [this] { GameStag(); });
    } else {
        Log::Error("SnakeMovement: null GC!!");
    }
    // The pool takes BodyPrefab at this moment, so the prefab has to be set before Start runs.
    snakePool = GameObjectPool(BodyPrefab.Get(), &transform());
}

void SnakeMovement::OnDisable() {
    // SetHeadSprite starts nothing while this flag is set, so clearing it lets the head animation
    // start again once the snake is re-enabled.
    IsUserAni = false;
}

void SnakeMovement::OnDestroy() {
    if (GameController* gc = GC.Get()) {
        // The subscribed lambda captures this; left in place, it would be called on a destroyed
        // snake.
        gc->GameStage.Unsubscribe(this);
    }
}

int SnakeMovement::ChapterIndex() const {
    const GameController* gc = GC.Get();
    return LevelDesign::ChapterOf(GameData::Instance().USER_CURRENT_LEVEL, gc ? gc->level : 10);
}

void SnakeMovement::GameStag() {
    if (!LevelDesign::Instance) {
        Log::Error("SnakeMovement: null LevelDesign!!");
        return;
    }
    // Both fields take the stage's speed: speed is what Move uses, saveSpeed is what the power-ups
    // add to and return to.
    speed = saveSpeed = LevelDesign::Instance->ChapterStageUnit(ChapterIndex()).SnakeSpeed;
    IsBooster = false;
}

float SnakeMovement::ViewHalfWidth() {
    Camera* camera = Camera::main();
    if (!camera) {
        return 0.0f;
    }
    // orthographicSize is half the view's height, so the aspect ratio turns it into half the
    // width: size 5 on a 1080 by 1920 screen gives 5 * 0.5625 = 2.8125.
    return camera->orthographicSize * static_cast<float>(Screen::width()) /
           static_cast<float>(Screen::height());
}

void SnakeMovement::Update() {
    const GameState state = GameController::gameState;
    // FinishMove01 clears isFinish01 on arrival, which ends these calls while the state stays
    // GAMECLEAR.
    if (state == GameState::GAMECLEAR && isFinish01) {
        FinishMove01();
    } else if (state == GameState::GAME) {
        Move();
        // An empty list during play means the snake is used up. Code that empties the list while
        // the state is GAME therefore ends the game at the next Update.
        if (BodyParts.empty()) {
            if (GameController* gc = GC.Get()) {
                gc->SetGameover();
            }
        }
    }
    if (TextLabel* label = PartsAmountTextMesh.Get()) {
        label->text = std::to_string(BodyParts.size());
        // Without a part to float over, the count would stand alone (and unscaled in the lobby).
        label->SetEnabled(!BodyParts.empty());
    }
}

void SnakeMovement::Move() {
    GameObject* headPart = head();
    if (!headPart) {
        return;
    }
    // Read once, so the head's climb and the followers' vertical easing below use the same speed
    // within a frame.
    const float curspeed = speed;
    Transform& h = headPart->transform();
    h.Translate({0.0f, curspeed * Time::smoothDeltaTime(), 0.0f}, Space::Self);

    const float w = ViewHalfWidth();
    const float x = h.position().x;
    // The head's centre stays kSideMargin inside the view: with a half-width of 2.8125, x is held
    // between -2.5425 and 2.5425.
    if (x > w - kSideMargin) {
        SetX(h, w - kSideMargin);
    } else if (x < kSideMargin - w) {
        SetX(h, kSideMargin - w);
    }

    // A new press starts from its own position; otherwise the distance from the last release to
    // this press would count as a drag and shove the head sideways.
    if (Input::GetMouseButtonDown(0)) {
        mousePreviousPos = PointerWorld();
    }
    if (Input::GetMouseButton(0)) {
        mouseCurrentPos = PointerWorld();
        const float hx = h.position().x;
        if (std::fabs(hx) < w) {
            // The force follows the finger's movement since the last frame. Going from x 0.2 to
            // 0.5 gives d = -0.3, and with rotationSpeed 50 a force of 15 to the right. A finger
            // held still gives d = 0 and no force.
            const float d = mousePreviousPos.x - mouseCurrentPos.x;
            if (auto* body = headPart->GetComponent<Rigidbody2D>()) {
                body->AddForce({rotationSpeed * std::fabs(d) * -Mathf::Sign(d), 0.0f});
            }
            mousePreviousPos = mouseCurrentPos;
        } else if (hx > w) {
            SetX(h, w - 0.01f);
        } else {
            SetX(h, 0.01f - w);
        }
    }

    // Runs from the front to the back, so each part follows a predecessor already moved in this
    // frame. The vertical factor grows with speed so that a fast head does not leave the body
    // behind: at speed 3 it is LerpTimeY, at speed 6 twice that.
    for (size_t i = 1; i < BodyParts.size(); ++i) {
        prevBodyPart = &BodyParts[i - 1]->transform();
        curBodyPart = &BodyParts[i]->transform();
        const Vector3 p = prevBodyPart->position();
        const Vector3 c = curBodyPart->position();
        curBodyPart->SetPosition({Mathf::Lerp(c.x, p.x, LerpTimeX),
                                  Mathf::Lerp(c.y, p.y - kPartSpacing, (curspeed / 3.0f) * LerpTimeY), c.z});
    }
}

void SnakeMovement::SetCircleEnabled(GameObject* part, bool enabled) {
    if (auto* circle = part ? part->GetComponent<CircleCollider2D>() : nullptr) {
        circle->SetEnabled(enabled);
    }
}

void SnakeMovement::SetCheckBoxEnabled(GameObject* part, bool enabled) {
    Transform* box = part ? part->transform().Find("CheckBox") : nullptr;
    if (auto* collider = box ? box->gameObject()->GetComponent<BoxCollider2D>() : nullptr) {
        collider->SetEnabled(enabled);
    }
}

// Works in a fixed order: take a part from the pool, reset what an earlier use may have changed,
// append it, then set what depends on its place in the list. The first part also takes over the
// count label. Nothing is added when the pool gives no part, or when a follower is due but the
// list is empty.
void SnakeMovement::AddBodyPart() {
    GameController* gc = GC.Get();
    const GameState state = GameController::gameState;
    GameObject* prefab = BodyPrefab.Get();
    Transform* newPart = nullptr;
    TextLabel* label = PartsAmountTextMesh.Get();

    if (firstPart) {
        Vector2 at{0.0f, 0.0f};
        // During a revive the camera may be far up the course, so the new head appears 2 units
        // below the camera's centre instead of at the origin.
        if (state == GameState::GAMEOVER) {
            if (Camera* camera = Camera::main()) {
                Vector3 c = camera->transform().position();
                at = {c.x, c.y - 2.0f};
            }
        }
        snakePool.NextGameObject(at, newPart);
        // Leaving here keeps firstPart set, so the next call tries again to make the head.
        if (!newPart) {
            return;
        }
        // As a child of the head the label moves along with it. The position is set in world
        // units, half a unit above the head.
        if (label) {
            label->transform().SetParent(newPart);
            if (newPart->Find("Parts Amount Text")) {
                label->transform().SetLocalScale({kLabelScale, kLabelScale, kLabelScale});
            }
            label->transform().SetPosition(newPart->position() + Vector3{0.0f, 0.5f, 0.0f});
        }
        firstPart = false;
        SetCircleEnabled(newPart->gameObject(), true);
    } else {
        if (BodyParts.empty()) {
            return;
        }
        Transform& last = BodyParts.back()->transform();
        // A follower starts exactly on the last part; the Translate further down then moves it one
        // spacing below.
        snakePool.NextGameObject(last.position().xy(), newPart);
        if (!newPart) {
            return;
        }
        newPart->SetRotation(last.rotation());
    }

    // FinishMove01 removes the constraints from the head's body, so a reused part needs the
    // prefab's constraints back before it plays again.
    if (prefab) {
        auto* body = newPart->gameObject()->GetComponent<Rigidbody2D>();
        auto* templateBody = prefab->GetComponent<Rigidbody2D>();
        if (body && templateBody) {
            body->SetConstraints(templateBody->constraints());
        }
    }
    // FinishMove01 also turns the head. Move climbs along the part's own up axis, so a leftover
    // angle would send a new head off at a slant.
    newPart->SetLocalRotation(Quaternion::Identity());
    if (prefab) {
        newPart->SetLocalScale(prefab->transform().localScale());
    }
    if (label) {
        label->transform().SetLocalRotation(Quaternion::Identity());
    }
    newPart->SetParent(&transform());
    // Appended before the steps below, because they read the list's size: a size of 1 means that
    // this part is the head.
    BodyParts.push_back(newPart->gameObject());
    // A pooled part may have been a shielded head; only the head wears the shield.
    ShowShield(newPart->gameObject(), BodyParts.size() == 1 && isPowerUpSpeed);

    SetHeadEffect();
    SetHeadSprite();

    if (BodyParts.size() > 1) {
        if (auto* renderer = newPart->gameObject()->GetComponent<SpriteRenderer>()) {
            if (!SpriteTail.empty()) {
                // The chapter index is capped at 19 and then at the last sprite, so later chapters
                // reuse that one: index 25 with 8 sprites becomes 19, then 7.
                size_t index = static_cast<size_t>(std::min(ChapterIndex(), 19));
                renderer->sprite = SpriteTail[std::min(index, SpriteTail.size() - 1)];
            }
        }
        newPart->Translate({0.0f, -kPartSpacing, 0.0f}, Space::World);
        const SpriteRenderer* templateRenderer = prefab ? prefab->GetComponent<SpriteRenderer>() : nullptr;
        const int baseOrder = templateRenderer ? templateRenderer->sortingOrder() : 0;
        // Renumbers the whole body from the prefab's order, part i getting base + i, which also
        // overwrites the raise of 20 that SetJump gives.
        for (size_t i = 0; i < BodyParts.size(); ++i) {
            if (auto* renderer = BodyParts[i]->GetComponent<SpriteRenderer>()) {
                renderer->SetSortingOrder(baseOrder + static_cast<int>(i));
            }
        }
        // Only the head should collide with its circle, and a pooled part may have been a head
        // before.
        SetCircleEnabled(newPart->gameObject(), false);
    }

    // Runs again after each addition of a revive, so the shifts add up: with three parts, part 1
    // has moved down 0.1 twice and part 2 has moved 0.2 once.
    if (state == GameState::GAMEOVER && gc && gc->ReviveButton &&
        gc->ReviveButton->gameObject()->activeSelf()) {
        for (size_t i = 1; i < BodyParts.size(); ++i) {
            BodyParts[i]->transform().Translate({0.0f, -0.1f * static_cast<float>(i), 0.0f}, Space::World);
        }
    }

    // The head's check box stays on and that of each added follower goes off, again because a
    // pooled part may have been a head.
    SetCheckBoxEnabled(BodyParts.front(), true);
    if (BodyParts.size() > 1) {
        SetCheckBoxEnabled(BodyParts.back(), false);
    }
}

void SnakeMovement::SpawnBodyParts() {
    // A fresh snake: additions still queued from an earlier build would lengthen it.
    CancelInvoke("AddBodyPart");
    CancelInvoke("SetInitSnakePos");
    // Must be set before the queued additions run, or the first of them would look for a tail to
    // attach to.
    firstPart = true;
    // Arms the single CoClearToSnake call that FinishMove01 makes at the finish.
    finishEffect = true;
    for (int i = 0; i < initialAmount; ++i) {
        // Each call queues one more addition. All are due at 0.1 s, so the body is complete when
        // SetInitSnakePos spreads it at 0.2 s.
        Invoke("AddBodyPart", 0.1f);
    }
    Invoke("SetInitSnakePos", 0.2f);
}

void SnakeMovement::ResetBodyParts() {
    // The list then stays empty until the queued additions run, so a call while the state is GAME
    // would make Update end the game.
    ParkBodyParts();
    SpawnBodyParts();
}

void SnakeMovement::ParkBodyParts() {
    if (TextLabel* label = PartsAmountTextMesh.Get()) {
        // The label has to leave the head first, or it would be put away as a child of the parked
        // part.
        label->transform().SetParent(&transform());
    }
    for (GameObject* part : BodyParts) {
        snakePool.InActiveGameObject(part);
    }
    BodyParts.clear();
}

void SnakeMovement::SetInitSnakePos() {
    for (size_t i = 1; i < BodyParts.size(); ++i) {
        // Comes on top of the spacing from AddBodyPart: a part 3 that has not moved since goes
        // from 0.6 to 1.2 below the head.
        BodyParts[i]->transform().Translate({0.0f, -kPartSpacing * static_cast<float>(i), 0.0f},
                                            Space::World);
    }
}

void SnakeMovement::OnCollider2D() {
    if (GameObject* h = head()) {
        SetCircleEnabled(h, true);
    }
}

void SnakeMovement::OnCircleCollider2D() {
    OnCollider2D();
}

void SnakeMovement::OffCircleCollider2D() {
    for (GameObject* part : BodyParts) {
        SetCircleEnabled(part, false);
    }
}

void SnakeMovement::SetHeadEffect() {
    GameObject* h = head();
    // Relies on the prefab's child order: child 0 is the effect, and SetFireBall takes child 1 as
    // the muzzle.
    Transform* effect = h ? h->transform().GetChild(0) : nullptr;
    if (effect && !effect->gameObject()->activeSelf()) {
        effect->gameObject()->SetActive(true);
    }
}

void SnakeMovement::SetHeadSprite() {
    // AddBodyPart calls this for each new part, so the flag keeps a second animation from running
    // beside the first.
    if (!IsUserAni && gameObject()->activeInHierarchy()) {
        StartCoroutine(CoUserAni());
    }
}

// Cycles the head's sprite until the head type changes, the game is over or the snake is empty.
// Each way out clears IsUserAni, without which SetHeadSprite could not start it again.
Coroutine SnakeMovement::CoUserAni() {
    IsUserAni = true;
    const int headType = GameData::Instance().HEAD_TYPE;
    if (SpriteUser.empty()) {
        IsUserAni = false;
        co_return;
    }
    // Without a match the first skin is used; if several entries have the same index, the last one
    // wins.
    size_t chosen = 0;
    for (size_t i = 0; i < SpriteUser.size(); ++i) {
        if (SpriteUser[i].index == headType) {
            chosen = i;
        }
    }
    const auto& all = SpriteUser[chosen].sprite;
    // Copies up to four frames into the coroutine, so the animation does not depend on SpriteUser
    // staying unchanged between steps.
    const std::vector<std::string> frames(
        all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(4, all.size())));
    if (frames.empty()) {
        IsUserAni = false;
        co_return;
    }
    // At least 1 fps avoids a division by zero; the default of 8 gives 0.125 s a frame.
    const float frameTime = 1.0f / static_cast<float>(std::max(fps, 1));
    size_t frame = 0;
    float clock = 0.0f;
    auto show = [this, &frames](size_t index) {
        // Looks up the head on each change, since the part at the front may be another one by
        // then.
        if (GameObject* h = head()) {
            if (auto* renderer = h->GetComponent<SpriteRenderer>()) {
                renderer->sprite = frames[index];
            }
        }
    };
    show(0);
    for (bool first = true;; first = false) {
        // The first pass skips this test, so an animation started during GAMEOVER ends one step
        // later instead of at once.
        if (!first && (GameData::Instance().HEAD_TYPE != headType ||
                       GameController::gameState == GameState::GAMEOVER)) {
            break;
        }
        if (BodyParts.empty()) {
            break;
        }
        clock += Time::deltaTime();
        if (clock > frameTime) {
            frame = (frame + 1) % frames.size();
            show(frame);
            clock = 0.0f;
        }
        co_await WaitForFixedUpdate{};
    }
    IsUserAni = false;
}

void SnakeMovement::FinishMove01() {
    GameObject* headPart = head();
    GameController* gc = GC.Get();
    if (!headPart || !gc || !gc->TrFinishMovePos) {
        return;
    }
    Transform& h = headPart->transform();
    const Vector3 target = gc->TrFinishMovePos->transform().position();
    const Vector3 at = h.position();
    // Being near is not enough: a head still above the target keeps moving until it is level with
    // it or lower.
    if (Vector2::Distance(at.xy(), target.xy()) <= 0.3f && at.y <= target.y) {
        isFinish01 = false;
        if (finishEffect) {
            // Cleared before the call, so one built snake triggers the clear sequence once.
            finishEffect = false;
            gc->CoClearToSnake();
        }
        return;
    }
    const Vector2 v = (target.xy() - at.xy()).Normalized();
    if (auto* body = headPart->GetComponent<Rigidbody2D>()) {
        body->SetConstraints(RigidbodyConstraints2D::None);
    }
    // atan2 measures from the x axis while the head points along its up axis, hence the 90
    // degrees: a target straight above gives 90 - 90 = 0, one to the right gives -90.
    h.SetEulerZ(std::atan2(v.y, v.x) * kRad2Deg - 90.0f);
    // Moves at 3 units a second without overshooting, and keeps the head's own z so its depth does
    // not change.
    const Vector3 next = MoveTowards(at, {target.x, target.y, at.z}, 3.0f * Time::smoothDeltaTime());
    h.SetPosition(next);
    for (size_t i = 1; i < BodyParts.size(); ++i) {
        const Vector3 p = BodyParts[i - 1]->transform().position();
        Transform& c = BodyParts[i]->transform();
        const Vector3 cp = c.position();
        c.SetPosition(
            {Mathf::Lerp(cp.x, p.x, LerpTimeY), Mathf::Lerp(cp.y, p.y - kPartSpacing, LerpTimeY), cp.z});
    }
}

void SnakeMovement::FinishMove02() {
    GameObject* headPart = head();
    if (!headPart) {
        return;
    }
    // Moves along the head's own up axis, so it leaves in the direction FinishMove01 last turned
    // it.
    headPart->transform().Translate({0.0f, 5.0f * Time::smoothDeltaTime(), 0.0f}, Space::Self);
    for (size_t i = 1; i < BodyParts.size(); ++i) {
        const Vector3 p = BodyParts[i - 1]->transform().position();
        Transform& c = BodyParts[i]->transform();
        const Vector3 cp = c.position();
        // The vertical factor 1.6666666 is what Move would use at a speed of 5, the speed of the
        // head here.
        c.SetPosition({Mathf::Lerp(cp.x, p.x, 2.0f * LerpTimeX),
                       Mathf::Lerp(cp.y, p.y - kPartSpacing, 1.6666666f * LerpTimeY), cp.z});
    }
}

// ---- power-ups ----

bool SnakeMovement::ItemShopHold() {
    return ShopHolds(UIManager::Instance);
}

void SnakeMovement::OnBooster() {
    IsBooster = true;
    // Built from saveSpeed, so a second pick-up does not stack: 3 + 2 stays 5. It only restarts
    // the countdown, as the pending OffBooster is dropped first.
    speed = saveSpeed + powerUpSpeed;
    CancelInvoke("OffBooster");
    Invoke("OffBooster", reviveTime);
    PlaySound("shield");
}

void SnakeMovement::OffBooster() {
    IsBooster = false;
    speed = saveSpeed;
}

// Starts no countdown itself; the mode lasts until SetOffIsPowerUpSpeed is called and its
// countdown has run.
void SnakeMovement::SetSpeed() {
    isPowerUpSpeed = true;
    speed = saveSpeed + powerUpSpeed;
    ShowShield(head(), true);
    PlaySound("shield");
}

Coroutine SnakeMovement::CoOffIsPowerUpSpeed(float time) {
    while (time > 0.0f) {
        co_await WaitForFixedUpdate{};
        // Steps during the shop's hold are not subtracted, so the player keeps the remaining time.
        // A time of zero or less ends the mode without waiting for a step.
        if (!ItemShopHold()) {
            time -= Time::fixedDeltaTime();
        }
    }
    OffIsPowerUpSpeed();
}

void SnakeMovement::SetOffIsPowerUpSpeed() {
    StartCoroutine(CoOffIsPowerUpSpeed(reviveTime));
}

void SnakeMovement::OffIsPowerUpSpeed() {
    isPowerUpSpeed = false;
    // A running booster still needs the higher speed, and OffBooster restores the normal one
    // later.
    if (!IsBooster) {
        speed = saveSpeed;
    }
    ShowShield(head(), false);
}

void SnakeMovement::SetFireBall() {
    GameObject* h = head();
    GameObject* prefab = FireBallPrefab.Get();
    if (!h || GameController::gameState != GameState::GAME) {
        return;
    }
    if (!prefab) {
        Log::Error("SnakeMovement: null FireBallPrefab!!");
        return;
    }
    Transform* muzzle = h->transform().GetChild(1);
    const Vector3 at = muzzle ? muzzle->position() : h->transform().position();
    GameObject* ball = gameObject()->scene().Instantiate(*prefab, {at.x, at.y, 0.0f}, Quaternion::Identity());
    // Drops the entries of balls that no longer exist before adding the new one, so the list does
    // not grow with each shot.
    std::erase_if(FireBalls, [](const Ref<GameObject>& b) { return !b.Get(); });
    FireBalls.emplace_back(ball);
    StartCoroutine(CoFireBall(ball));
    PlaySound("fireballStart");
    const SoundManager* sound = SoundManager::Instance;
    // The running sound starts when the launch sound has played out, or with no delay if there is
    // no sound manager.
    Invoke("PlayFireRunSound", sound ? sound->GetPlayTime("fireballStart", "MainGame") : 0.0f);
}

void SnakeMovement::PlayFireRunSound() {
    PlaySound("fireballRun");
}

// Holds a Ref because other code may destroy the ball between steps. A ball that vanishes early
// counts as a hit and plays the hit sound; one that reaches kFireBallRange is removed without it.
Coroutine SnakeMovement::CoFireBall(Ref<GameObject> ball) {
    const Vector2 start = ball.Get() ? ball->transform().position().xy() : Vector2{};
    Vector2 last = start;
    for (;;) {
        co_await WaitForFixedUpdate{};
        GameObject* b = ball.Get();
        if (!b || b->isDestroyPending()) {
            StopSound("fireballRun");
            PlaySound("fireballHit");
            co_return;
        }
        last = b->transform().position().xy();
        if (Vector2::Distance(last, start) >= kFireBallRange) {
            StopSound("fireballRun");
            gameObject()->scene().Destroy(b);
            co_return;
        }
        if (!ItemShopHold()) {
            b->transform().Translate({0.0f, kFireBallSpeed * Time::smoothDeltaTime(), 0.0f}, Space::World);
        }
    }
}

void SnakeMovement::SetJump() {
    if (CoIsSetJump || BodyParts.empty() || isPowerUpSpeed) {
        return;
    }
    IsJump = true;
    LandWall = false;
    CoIsSetJump = true;
    if (auto* hit = BodyParts.front()->GetComponent<HitBoxBehavior>()) {
        hit->WallList.clear();
    }
    const GameObject* prefab = BodyPrefab.Get();
    const auto* templateRenderer = prefab ? prefab->GetComponent<SpriteRenderer>() : nullptr;
    const int baseOrder = templateRenderer ? templateRenderer->sortingOrder() : 0;
    for (size_t i = 0; i < BodyParts.size(); ++i) {
        GameObject* part = BodyParts[i];
        if (auto* jump = part->GetComponent<Jump>()) {
            // Switching off and on makes OnEnable run again with the new delay and index, even if
            // the component was already enabled.
            jump->SetEnabled(false);
            // The jump runs down the body as a wave: part 3 waits 0.3 s, while part 5 and those
            // behind it all wait 0.5 s.
            jump->delayTime = i < 5 ? 0.1f * static_cast<float>(i) : 0.5f;
            jump->index = static_cast<int>(i);
            jump->SetEnabled(true);
        }
        if (auto* renderer = part->GetComponent<SpriteRenderer>()) {
            renderer->SetSortingOrder(baseOrder + static_cast<int>(i) + 20);
        }
        // AddBodyPart leaves the circle on for the head alone, so only that one has to go off for
        // the flight.
        if (i == 0) {
            SetCircleEnabled(part, false);
        }
    }
    StartCoroutine(CoJumpWatch());
    PlaySound("jump");
}

// Watches the level while the snake is in the air and asks for the removal once Percent reaches
// 0.7. It stops when the jump ends or the removal is no longer wanted.
Coroutine SnakeMovement::CoJumpWatch() {
    co_await WaitForFixedUpdate{};
    for (;;) {
        co_await WaitForFixedUpdate{};
        GameController* gc = GC.Get();
        if (!gc || !gc->IsRemove || !CoIsSetJump) {
            co_return;
        }
        if (gc->Percent >= 0.7f) {
            // Cleared before the call, so a later watch does not remove the same objects again.
            gc->IsRemove = false;
            gc->DeleteToAllObj();
            co_return;
        }
    }
}

// ---- revive ----

void SnakeMovement::ReviveBodyParts() {
    firstPart = true;
    finishEffect = true;
    if (static_cast<int>(BodyParts.size()) <= initialAmount && initialAmount > 0) {
        for (int i = 0; i < initialAmount; ++i) {
            Invoke("AddBodyPart", 0.1f);
        }
    }
    // Comes well after the additions at 0.1 s, so the head exists by then. Until it runs the state
    // is still GAMEOVER, which AddBodyPart uses to place the head near the camera.
    Invoke("SetReviveMode", 1.0f);
}

void SnakeMovement::SetReviveMode() {
    GameController::gameState = GameState::GAME;
    GameController* gc = GC.Get();
    if (gc) {
        gc->IsREVIVE = true;
    }
    ShowShield(head(), true);
    StartCoroutine(CoOffIsPowerUpSpeed(reviveTime));
    // At the revive limit the ad button goes away and the gold button moves to x = 0, keeping its
    // height.
    if (gc && gc->ReviveCount >= reviveLimitCount) {
        if (Button* ad = gc->ReviveButton.Get()) {
            ad->gameObject()->SetActive(false);
        }
        if (Button* gold = gc->GoldButton.Get()) {
            const Vector3 p = gold->transform().localPosition();
            gold->transform().SetLocalPosition({0.0f, p.y, p.z});
        }
    }
    if (gc) {
        gc->StartCoroutine(gc->CoCheckDeleteObj());
    }
    // The head animation stops itself during GAMEOVER, so it is started again now that the state
    // is GAME.
    SetHeadSprite();
    // A jump cut short by the game over would leave this set, and SetJump would then refuse each
    // new jump.
    CoIsSetJump = false;
    GameObject* h = head();
    if (!h) {
        return;
    }
    if (TextLabel* label = PartsAmountTextMesh.Get();
        label && label->transform().parent() == &h->transform()) {
        label->transform().SetLocalScale({kLabelScale, kLabelScale, kLabelScale});
    }
    // SetJump switches this circle off, so a head that died in the air needs it back as a solid
    // collider.
    if (auto* circle = h->GetComponent<CircleCollider2D>()) {
        circle->SetEnabled(true);
        circle->SetIsTrigger(false);
    }
    const Vector3 templateScale =
        BodyPrefab.Get() ? BodyPrefab->transform().localScale() : Vector3{1.0f, 1.0f, 1.0f};
    // Parts caught in mid-jump may still be swollen, so each returns to the prefab's scale.
    for (GameObject* part : BodyParts) {
        part->transform().SetLocalScale(templateScale);
    }
}

} // namespace tv
