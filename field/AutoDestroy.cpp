/*
 * Runs the life cycle of the objects spawned on the field: it draws their life and look at the
 * start, removes them once they fall behind the snake's head or run out of life, and settles what
 * happens when they touch. Start sets up the state that Update then checks each frame. Contacts go
 * through rule tables that map a pair of tags to an action. Bars begin as children of a block;
 * coroutines move some to a shared group so that they can outlast it, and AutoDestroyBar cleans up
 * the bars themselves.
 */
#include "field/AutoDestroy.h"

#include "field/BlocksManager.h"
#include "field/FoodManager.h"
#include "field/Obstacles.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/random/Random.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "server/GameData.h"
#include "services/RunState.h"
#include "services/Tags.h"
#include "snake/SnakeMovement.h"

#include <algorithm>
#include <array>

namespace tv {

namespace {

// Adds one because the integer Random::Range leaves out its upper bound.
int RangeInclusive(int a, int b) {
    return Random::Range(a, b + 1);
}

// Looks for the tagged manager first and falls back to the reference BlocksManager holds. The
// result can be null, so callers check it before use.
SnakeMovement* FindSnake(const GameObject& self) {
    if (GameObject* manager = self.scene().FindWithTag(tags::SnakeManager)) {
        if (auto* snake = manager->GetComponent<SnakeMovement>()) {
            return snake;
        }
    }
    return BlocksManager::Instance() ? BlocksManager::Instance()->SM.Get() : nullptr;
}

bool IsBlockTag(const GameObject& o) {
    return o.CompareTag(tags::Box) || o.CompareTag(tags::SimpleBox);
}

// An animator trigger and the height by which the block's text and particles are shifted to suit
// that face.
struct FaceRow {
    const char* trigger;
    float y0;
};
// Indexed by chapter, 0 to 19. The rows do not follow the numbers in the names: chapter 5 shows
// "Monster07" and chapter 6 "Monster06". A face may also come back with another offset, as
// "Monster07" does in chapter 10 with -0.1.
constexpr std::array<FaceRow, 20> kChapterFaces{{
    {"Monster01", 0.0f},   {"Monster02", 0.25f},  {"Monster03", 0.05f}, {"Monster04", -0.2f},
    {"Monster05", -0.35f}, {"Monster07", 0.0f},   {"Monster06", -0.1f}, {"Monster08", -0.21f},
    {"Monster09", -0.2f},  {"Monster10", -0.25f}, {"Monster07", -0.1f}, {"Monster04", 0.0f},
    {"Monster03", 0.0f},   {"Monster01", 0.0f},   {"Monster05", 0.0f},  {"Monster09", 0.0f},
    {"Monster08", 0.0f},   {"Monster07", 0.0f},   {"Monster06", 0.0f},  {"Monster10", 0.0f},
}};

// What a spawned object does to another one it touches.
enum class Touch {
    DestroyOther,
    DestroyOtherUnlessMoving,
    OtherToBoosterPool,
    OtherToBarrierPool,
    OtherToFoodPool
};

// One contact rule: this object's tag (one of up to four), the other object's tag, the action.
struct TouchRule {
    std::array<std::string_view, 4> self;
    std::string_view other;
    Touch action;
};

// Trigger contacts between spawned objects; the first matching row applies.
constexpr TouchRule kOverlapRules[] = {
    {{tags::Wall}, tags::Box, Touch::DestroyOther},
    {{tags::Wall}, tags::SimpleBox, Touch::DestroyOtherUnlessMoving},
    {{tags::Wall}, tags::Bar, Touch::DestroyOther},
    {{tags::Wall}, tags::Booster, Touch::OtherToBoosterPool},
    {{tags::Box, tags::SimpleBox}, tags::SimpleBox, Touch::DestroyOther},
    {{tags::Box, tags::SimpleBox}, tags::Barrier, Touch::OtherToBarrierPool},
    {{tags::Box}, tags::Food, Touch::OtherToFoodPool},
    {{tags::Box}, tags::Booster, Touch::OtherToBoosterPool},
    {{tags::Food}, tags::Barrier, Touch::OtherToBarrierPool},
    {{tags::Food, tags::Barrier, tags::Bar, tags::Booster}, tags::Bar, Touch::DestroyOther},
    {{tags::Bar}, tags::Booster, Touch::OtherToBoosterPool},
};

// Collision contacts of solid bodies follow the shorter table the stage rules give. The rows the
// overlap table has and this one lacks (a "SimpleBox" returning a barrier, a "Box" returning a
// booster, food against barriers and bars, a bar against a booster) are left out on purpose.
constexpr TouchRule kCollisionRules[] = {
    {{tags::Wall}, tags::Box, Touch::DestroyOther},
    {{tags::Wall}, tags::SimpleBox, Touch::DestroyOtherUnlessMoving},
    {{tags::Wall}, tags::Bar, Touch::DestroyOther},
    {{tags::Wall}, tags::Booster, Touch::OtherToBoosterPool},
    {{tags::Box, tags::SimpleBox}, tags::SimpleBox, Touch::DestroyOther},
    {{tags::Box}, tags::Barrier, Touch::OtherToBarrierPool},
    {{tags::Box}, tags::Food, Touch::OtherToFoodPool},
    {{tags::Box, tags::SimpleBox, tags::Barrier, tags::Bar}, tags::Bar, Touch::DestroyOther},
};

// What a fire ball does to the object it touches, after the overlap rules, in every trigger contact.
enum class Burn { FireBallAndSelf, FireBallAndSelfToPool, FireBallOnly };
struct BurnRule {
    std::array<std::string_view, 2> self;
    Burn action;
};
constexpr BurnRule kFireBallRules[] = {
    {{tags::Box, tags::SimpleBox}, Burn::FireBallAndSelf},
    {{tags::Barrier, tags::Rock}, Burn::FireBallAndSelfToPool},
    {{tags::Wall}, Burn::FireBallOnly},
};

// Works for touch rules and burn rules alike, since both keep their own tags in an array called
// self.
template <class Rule>
bool SelfMatches(const Rule& rule, std::string_view me) {
    return std::find(rule.self.begin(), rule.self.end(), me) != rule.self.end();
}

template <class Rule, size_t N>
const Rule* FirstTouchRule(const Rule (&rules)[N], std::string_view me, std::string_view it) {
    // Table order decides: the search ends at the first row where both tags fit. Null means the
    // contact has no effect.
    for (const Rule& rule : rules) {
        if (rule.other == it && SelfMatches(rule, me)) {
            return &rule;
        }
    }
    return nullptr;
}

// Returns a pooled object to its pool, or destroys anything else.
void ReturnOrDestroy(GameObject* object, std::string_view tagForPool, GameObjectPool* pool) {
    // A pool takes back objects with its own tag; without a pool, or with another tag, the object
    // is destroyed.
    if (pool && object->CompareTag(tagForPool)) {
        pool->InActiveGameObject(object);
    } else {
        object->scene().Destroy(object);
    }
}

// Acts on the other object alone; the one whose contact handler called this is left as it is.
void ApplyTouch(Touch action, GameObject* other) {
    BlocksManager* spawner = BlocksManager::Instance();
    FoodManager* food = FoodManager::Instance();
    switch (action) {
    case Touch::DestroyOther:
        other->scene().Destroy(other);
        break;
    case Touch::DestroyOtherUnlessMoving:
        // A simple box that carries a MoveObj component survives the touch.
        if (!other->GetComponent<MoveObj>()) {
            other->scene().Destroy(other);
        }
        break;
    case Touch::OtherToBoosterPool:
        // With no food manager there is no pool to return to, and the object stays where it is.
        if (food) {
            food->boosterPool.InActiveGameObject(other);
        }
        break;
    case Touch::OtherToBarrierPool:
        ReturnOrDestroy(other, tags::Barrier, spawner ? &spawner->Barrier02Pool : nullptr);
        break;
    case Touch::OtherToFoodPool:
        if (food) {
            food->foodPool.InActiveGameObject(other);
        }
        break;
    }
}

} // namespace

// ---- start ----

void AutoDestroy::SetBoxSize() {
    // A zero height would make the division below fail, so the scale is then left alone.
    const int h = Screen::height();
    if (h <= 0) {
        return;
    }
    // Scale relative to a 9:16 screen: 1080 x 1920 gives 1, while 1200 x 1920 gives 0.625 /
    // 0.5625, about 1.11. The factor multiplies the present scale, so a second call would apply it
    // twice.
    const float factor = (static_cast<float>(Screen::width()) / static_cast<float>(h)) / 0.5625f;
    transform().SetLocalScale(transform().localScale() * factor);
}

int AutoDestroy::DrawLife(int kind, int minBoxLife, int maxBoxLife, int currentLife) {
    const int lo = minBoxLife;
    const int hi = maxBoxLife;
    // The lower end of the draw is itself random, from 1 to lo + 1.
    const int b = RangeInclusive(1, lo + 1);
    switch (kind) {
    case 1: {
        // Lifts a low start by a third: with lo = 10, b = 4 becomes 4 + 1 = 5, while b = 8 is
        // above lo / 2 and stays 8.
        const int floor = b <= lo / 2 ? b + b / 3 : b;
        return RangeInclusive(floor, hi);
    }
    case 2:
        // Draws from the lower half of the range: hi = 20 gives an upper end of 21 / 2 - 1 = 9.
        return RangeInclusive(b, (hi + 1) / 2 - 1);
    case 3:
        // Same upper end as kind 2 but a lower start: b = 7 draws from 2 upwards.
        return RangeInclusive(b / 3, (hi + 1) / 2 - 1);
    default:
        // Any other kind keeps the life the object already had.
        return currentLife;
    }
}

AutoDestroy::Face AutoDestroy::FaceFor(int lifeNow, int chapter, int coin) {
    // A block with less than 10 life gets one of two common faces, chosen by coin, whatever the
    // chapter.
    if (lifeNow < 10) {
        return coin == 0 ? Face{"CommonMonster01", 0.1f} : Face{"CommonMonster02", 0.0f};
    }
    // The clamp keeps an out-of-range chapter inside the 20 rows.
    const FaceRow& row = kChapterFaces[static_cast<size_t>(std::clamp(chapter, 0, 19))];
    return {row.trigger, row.y0};
}

void AutoDestroy::Start() {
    SetBoxSize();
    isPasued = false;
    SM = FindSnake(*gameObject());

    BlocksManager* spawner = BlocksManager::Instance();
    if (gameObject()->CompareTag(tags::Barrier)) {
        // A barrier does not draw a life; one hit uses it up.
        life = 1;
    } else {
        const int level = GameData::Instance().USER_CURRENT_LEVEL;
        // Ten levels share one range: level 57 uses entry 5, and from level 190 on the last entry,
        // 19, applies.
        const int c = level >= 200 ? 19 : std::clamp(level / 10, 0, 19);
        const BlocksManager::BoxLife range =
            spawner ? spawner->BoxLifes[static_cast<size_t>(c)] : BlocksManager::BoxLife{};
        life = DrawLife(HpKind, range.minBoxLife, range.maxBoxLife, life);
    }

    // Must be set before SetBoxColor below, which takes the colour from this copy and not from
    // life.
    lifeForColor = static_cast<float>(life);
    thisTextMesh = gameObject()->GetComponentInChildren<TextLabel>(true);
    UpdateText();

    const size_t children = static_cast<size_t>(transform().childCount());
    // One slot per child, addressed by child index. EnableSomeBars relies on both lists having the
    // same length.
    ToDestroy.assign(children, {});
    ToUnparent.assign(children, {});

    if (spawner && spawner->barBarrier) {
        StartCoroutine(EnableSomeBars());
    } else {
        DeleteToAllBar();
    }

    if (IsBlockTag(*gameObject())) {
        SetBoxColor();
        dontMove = false;
        animator = gameObject()->GetComponent<Animator>();
        const int chapter = spawner ? spawner->Chapter() : 0;
        // The coin is drawn only when the life is below 10, the one case in which FaceFor looks at
        // it.
        const Face face = FaceFor(life, chapter, life < 10 ? Random::Range(0, 2) : 0);
        faceTrigger = face.trigger;
        if (Animator* a = animator.Get()) {
            a->SetTrigger(face.trigger);
        }
        for (const char* name : {"Block Text", "Particle System"}) {
            if (Transform* child = transform().Find(name)) {
                // Moves the child by the face's offset from where it stands and sets its local z
                // to 0.
                const Vector3 p = child->localPosition();
                child->SetLocalPosition({p.x, p.y + face.y0, 0.0f});
            }
        }
    }
    // Taken at the end of Start; Update puts the object back here each frame while dontMove is
    // set.
    initialPos = transform().position();
}

// ---- number and colour ----

int AutoDestroy::TakeHeadHit() {
    // Nothing is removed here when the life reaches 0; the next Update sees that and starts the
    // removal.
    life -= 1;
    UpdateText();
    SetBoxColor();
    return life;
}

void AutoDestroy::UpdateText() {
    if (TextLabel* text = thisTextMesh.Get()) {
        text->text = std::to_string(life);
    }
}

bool AutoDestroy::BoxColorFor(float v, int maxLifeForRed, Color& out) {
    const float r = static_cast<float>(maxLifeForRed);
    // Integer division, so an odd limit rounds down: for 51 the half is 25, and v = 25 gives 26 x
    // 510 / 51 = 260, which the clamp below brings back to 255.
    const int half = maxLifeForRed / 2;
    auto rgb = [](int red, int green) {
        return Color(static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f, 0.0f, 1.0f);
    };
    if (v > r) {
        // Plain red above the limit. Below it the colour runs through yellow to green: with a
        // limit of 50, v = 40 gives (255, 102, 0), v = 25 gives (255, 255, 0) and v = 10 gives
        // (102, 255, 0).
        out = rgb(255, 0);
    } else if (v >= static_cast<float>(half)) {
        // (1 - v / R) x 510, computed as (R - v) x 510 / R so whole numbers stay exact.
        out = rgb(255, std::clamp(static_cast<int>((r - v) * 510.0f / r), 0, 255));
    } else if (v > 0.0f) {
        out = rgb(std::clamp(static_cast<int>(v * 510.0f / r), 0, 255), 255);
    } else {
        // At zero or below, out is left untouched and the caller keeps the present colour.
        return false;
    }
    return true;
}

void AutoDestroy::SetBoxColor() {
    auto* renderer = gameObject()->GetComponent<SpriteRenderer>();
    Color c;
    // The limit is checked first because BoxColorFor divides by it.
    if (renderer && maxLifeForRed > 0 && BoxColorFor(lifeForColor, maxLifeForRed, c)) {
        renderer->color = c;
    }
}

// ---- every frame ----

void AutoDestroy::Remove(GameObject* object) {
    // The tag picks the pool. Without a spawner, or with a tag other than these three, the object
    // is destroyed.
    BlocksManager* spawner = BlocksManager::Instance();
    if (spawner && object->CompareTag(tags::Wall)) {
        spawner->WallPool.InActiveGameObject(object);
    } else if (spawner && object->CompareTag(tags::Barrier)) {
        spawner->Barrier02Pool.InActiveGameObject(object);
    } else if (spawner && object->CompareTag(tags::Rock)) {
        spawner->RockPool.InActiveGameObject(object);
    } else {
        Destroy(object);
    }
}

void AutoDestroy::Update() {
    if (dontMove) {
        transform().SetPosition(initialPos);
    }
    if (SnakeMovement* snake = SM.Get(); snake && snake->head()) {
        // True once the object is more than kBelowHead below the head. The return matters, as the
        // object may already be back in a pool and must not go through the life check.
        if (transform().position().y - snake->head()->transform().position().y < -kBelowHead) {
            Remove(gameObject());
            return;
        }
    }
    lifeForColor = static_cast<float>(life);
    if (life > 0) {
        return;
    }
    // A block is not destroyed at once: its sprite, number and collider are switched off while the
    // burst plays and its bars are moved away.
    if (IsBlockTag(*gameObject())) {
        if (auto* renderer = gameObject()->GetComponent<SpriteRenderer>()) {
            renderer->SetEnabled(false);
        }
        if (TextLabel* text = thisTextMesh.Get()) {
            text->SetEnabled(false);
        }
        if (auto* box = gameObject()->GetComponent<BoxCollider2D>()) {
            box->SetEnabled(false);
        }
        if (auto* burst = gameObject()->GetComponentInChildren<ParticleEmitter>(true)) {
            // Update comes through here each frame until the block is gone, so a burst that is
            // already playing is not started again.
            if (!burst->isPlaying()) {
                burst->Play();
            }
        }
        // Lets the coroutine start once, however many frames the block lasts after its life ran
        // out.
        if (!isBursting_) {
            isBursting_ = true;
            StartCoroutine(CheckDestory());
        }
    } else {
        Destroy(gameObject());
    }
}

// ---- bars ----

Coroutine AutoDestroy::CheckDestory() {
    // Moves one bar out per fixed step. The search starts over each time because changing the
    // parent shifts the child indices.
    while (true) {
        Transform* bar = nullptr;
        for (int i = 0; i < transform().childCount(); ++i) {
            Transform* child = transform().GetChild(i);
            if (child->gameObject()->CompareTag(tags::Bar)) {
                bar = child;
                break;
            }
        }
        if (!bar) {
            break;
        }
        BlocksManager* spawner = BlocksManager::Instance();
        GameObject* group = spawner ? spawner->TrBarGroups.Get() : nullptr;
        if (group) {
            bar->SetParent(&group->transform());
        } else {
            // Without a group the bar is left with no parent, which still separates it from the
            // block.
            bar->SetParent(nullptr);
        }
        co_await WaitForFixedUpdate{};
    }
    // Reached when no bar is left among the children, so none is still attached to the block when
    // it goes.
    Destroy(gameObject());
}

// Works in two passes. The first decides for each bar whether it stays, with a pause after each;
// the second moves or destroys them. Keeping the child list unchanged during the first pass keeps
// its indices in step with the slots.
Coroutine AutoDestroy::EnableSomeBars() {
    BlocksManager* spawner = BlocksManager::Instance();
    const float w = SnakeMovement::ViewHalfWidth();
    const float barPercent = spawner ? spawner->BarPercent : 0.0f;
    for (int i = 0; i < transform().childCount(); ++i) {
        Transform* child = transform().GetChild(i);
        if (!child->gameObject()->CompareTag(tags::Bar)) {
            continue;
        }
        const int r = RangeInclusive(0, 100);
        const size_t slot = static_cast<size_t>(i);
        // The draw has 101 values, 0 to 100, so a BarPercent of 30 keeps a bar in 31 cases out of
        // 101.
        if (barPercent >= static_cast<float>(r)) {
            Vector3 p = child->position();
            // Keeps the bar one unit inside the view: w = 5 allows -4 to 4. The max covers w below
            // 1, where the upper end would fall under the lower one, which std::clamp does not
            // allow.
            p.x = std::clamp(p.x, 1.0f - w, std::max(1.0f - w, w - 1.0f));
            child->SetPosition(p);
            // The lists were sized in Start, so a child added since then has no slot.
            if (slot < ToUnparent.size()) {
                ToUnparent[slot] = child->gameObject();
            }
        } else if (slot < ToDestroy.size()) {
            ToDestroy[slot] = child->gameObject();
        }
        co_await WaitForSeconds{0.01f};
    }

    // Past 80 percent of the run the kept bars are destroyed as well; so are they when there is no
    // group to take them.
    const bool early = RunState::Of(*this).Percent < 0.8f;
    GameObject* group = BlocksManager::Instance() ? BlocksManager::Instance()->TrBarGroups.Get() : nullptr;
    for (size_t i = 0; i < ToUnparent.size(); ++i) {
        // Slots of children that are not bars were never filled and are passed over.
        if (GameObject* keep = ToUnparent[i].Get()) {
            if (early && group) {
                keep->transform().SetParent(&group->transform());
            } else {
                Destroy(keep);
            }
        }
        if (GameObject* drop = ToDestroy[i].Get()) {
            Destroy(drop);
        }
    }
    if (group) {
        Transform& bars = group->transform();
        // Bars are collected first and destroyed afterwards, so the pair search runs over an
        // unchanged list.
        std::vector<GameObject*> close;
        for (int a = 0; a < bars.childCount(); ++a) {
            for (int b = 0; b < bars.childCount(); ++b) {
                // Compares all bars in the group, including those that other blocks put there.
                // Both bars of a pair at most 1 unit apart are collected, so neither stays.
                if (a != b && Vector2::Distance(bars.GetChild(a)->position().xy(),
                                                bars.GetChild(b)->position().xy()) <= 1.0f) {
                    close.push_back(bars.GetChild(a)->gameObject());
                    // One close neighbour is enough; stopping here also keeps a bar from being
                    // listed twice.
                    break;
                }
            }
        }
        for (GameObject* o : close) {
            Destroy(o);
        }
    }
}

void AutoDestroy::DeleteToAllBar() {
    // Gathers the bars before destroying them, so the loop over the children does not depend on
    // when Destroy takes effect.
    std::vector<GameObject*> bars;
    for (int i = 0; i < transform().childCount(); ++i) {
        GameObject* child = transform().GetChild(i)->gameObject();
        if (child->CompareTag(tags::Bar)) {
            bars.push_back(child);
        }
    }
    for (GameObject* bar : bars) {
        Destroy(bar);
    }
}

// ---- overlaps ----

void AutoDestroy::OnTriggerEnter2D(Collider2D* otherCollider) {
    GameObject* other = otherCollider ? otherCollider->gameObject() : nullptr;
    // An object already due to be destroyed is ignored, so it is not also returned to a pool.
    if (!other || other->isDestroyPending()) {
        return;
    }
    GameObject* self = gameObject();
    const std::string& me = self->tag();
    const std::string& it = other->tag();
    if (const TouchRule* rule = FirstTouchRule(kOverlapRules, me, it)) {
        ApplyTouch(rule->action, other);
    }
    // From here on only fire balls matter; the overlap rule above has been applied either way.
    if (it != tags::FireBall) {
        return;
    }
    for (const BurnRule& rule : kFireBallRules) {
        if (!SelfMatches(rule, me)) {
            continue;
        }
        // Each row uses up the fire ball; the row's action decides what becomes of this object.
        Destroy(other);
        if (rule.action == Burn::FireBallAndSelf) {
            Destroy(self);
        } else if (rule.action == Burn::FireBallAndSelfToPool) {
            // Remove picks the pool by tag, which suits the barrier and rock of this row.
            Remove(self);
        }
        break;
    }
}

void AutoDestroy::OnCollisionEnter2D(const Collision2D& collision) {
    GameObject* other = collision.gameObject;
    if (!other || other->isDestroyPending()) {
        return;
    }
    // Uses the shorter table, and fire balls get no special handling in solid contacts.
    if (const TouchRule* rule = FirstTouchRule(kCollisionRules, gameObject()->tag(), other->tag())) {
        ApplyTouch(rule->action, other);
    }
}

// ---- bar ----

AutoDestroyBar::AutoDestroyBar() {
    // The name must match the string passed to Invoke in Start, since the call is looked up by it.
    RegisterInvokable("CheckParent", &AutoDestroyBar::CheckParent);
}

void AutoDestroyBar::Start() {
    SM = FindSnake(*gameObject());
    // The delay gives the block's coroutine time to move the bars it keeps into the group.
    Invoke("CheckParent", 1.0f);
}

void AutoDestroyBar::CheckParent() {
    const Transform* parent = transform().parent();
    // A bar still attached to a block after the delay was not moved out, so it is destroyed. Bars
    // in the group or without a parent stay.
    if (parent && IsBlockTag(*parent->gameObject())) {
        Destroy(gameObject());
    }
}

void AutoDestroyBar::Update() {
    SnakeMovement* snake = SM.Get();
    if (GameObject* head = snake ? snake->head() : nullptr) {
        // The same distance below the head as for blocks, but a bar is destroyed outright and goes
        // to no pool.
        if (transform().position().y - head->transform().position().y < -AutoDestroy::kBelowHead) {
            Destroy(gameObject());
        }
    }
}

void AutoDestroyBar::OnTriggerEnter2D(Collider2D* other) {
    // A bar that touches the goal line is removed; the tag check on this object limits that to
    // real bars.
    if (gameObject()->CompareTag(tags::Bar) && other && other->gameObject()->CompareTag(tags::GoalLine)) {
        Destroy(gameObject());
    }
}

} // namespace tv
