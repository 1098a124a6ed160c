#include "app/Autopilot.h"

#include "field/AutoDestroy.h"
#include "field/FoodBehavior.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "snake/SnakeMovement.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// The head's reach sideways, world units: a lane is free when nothing lies closer than this plus the
// object's half width.
constexpr float kHeadRadius = 0.28f;
// Food and items are taken when the head passes within this of them.
constexpr float kPickUpReach = 0.45f;
// Steering: the sideways speed asked for per unit of distance to the lane, its cap, and the drag per
// frame (world units) that asks for one unit per second more.
constexpr float kSteerGain = 7.0f;
constexpr float kSteerCap = 9.0f;
constexpr float kDragPerSpeed = 0.012f;
constexpr float kMaxDragPerFrame = 0.5f;

float HalfWidthOf(const GameObject& o) {
    const float scale = std::fabs(o.transform().localScale().x);
    if (const auto* box = o.GetComponent<BoxCollider2D>()) {
        return box->size().x * scale * 0.5f;
    }
    return 0.5f * scale;
}

} // namespace

Autopilot::Autopilot(HeadlessRunner& runner, SnakeMovement& snake, Transform& blocks, Transform& food)
    : runner_(runner), snake_(snake), blocks_(blocks), food_(food) {}

const std::vector<Autopilot::Seen>& Autopilot::Look() {
    std::vector<Seen>& seen = seen_;
    seen.clear();
    const GameObject* head = snake_.head();
    if (!head) {
        return seen;
    }
    const float hy = head->transform().position().y;
    auto inView = [hy](const GameObject& o) {
        const float y = o.transform().position().y;
        return o.activeInHierarchy() && !o.isDestroyPending() && y > hy - 0.6f && y < hy + kLookAhead;
    };
    for (int i = 0; i < blocks_.childCount(); ++i) {
        const GameObject& o = *blocks_.GetChild(i)->gameObject();
        if (!inView(o)) {
            continue;
        }
        Seen s;
        s.position = o.transform().position().xy();
        s.halfWidth = HalfWidthOf(o);
        if (o.CompareTag("Box") || o.CompareTag("SimpleBox")) {
            const auto* block = o.GetComponent<AutoDestroy>();
            if (!block || block->life <= 0) {
                continue;
            }
            s.kind = o.CompareTag("Box") ? Seen::Kind::Block : Seen::Kind::MovingBlock;
            s.number = block->life;
        } else if (o.CompareTag("Barrier") || o.CompareTag("Rock") || o.CompareTag("Wall")) {
            s.kind = Seen::Kind::Solid;
        } else {
            continue;
        }
        seen.push_back(s);
    }
    for (int i = 0; i < food_.childCount(); ++i) {
        const GameObject& o = *food_.GetChild(i)->gameObject();
        if (!inView(o)) {
            continue;
        }
        Seen s;
        s.position = o.transform().position().xy();
        if (o.CompareTag("Food")) {
            const auto* piece = o.GetComponent<FoodBehavior>();
            s.kind = Seen::Kind::Food;
            s.number = piece ? piece->foodAmount : 1;
        } else if (o.CompareTag("Star") || o.CompareTag("GodMode") || o.CompareTag("Fire") ||
                   o.CompareTag("Booster")) {
            s.kind = Seen::Kind::Item;
        } else {
            continue;
        }
        seen.push_back(s);
    }
    return seen;
}

float Autopilot::ChooseLane(const std::vector<Seen>& seen, Vector2 head, int parts, float halfWidth,
                            float current, bool stuck, int blockedSide) {
    // The head meets things from the bottom up: food taken on the way pays for the blocks above it.
    std::vector<const Seen*> ahead;
    ahead.reserve(seen.size());
    for (const Seen& s : seen) {
        ahead.push_back(&s);
    }
    std::sort(ahead.begin(), ahead.end(),
              [](const Seen* a, const Seen* b) { return a->position.y < b->position.y; });
    const float edge = std::max(0.0f, halfWidth - SnakeMovement::kSideMargin);
    float best = current;
    float bestCost = 1e30f;
    for (int lane = 0; lane < kLanes; ++lane) {
        const float x = -edge + 2.0f * edge * static_cast<float>(lane) / static_cast<float>(kLanes - 1);
        // Sideways moves cost a little, and changing one's mind a little more.
        float cost = 0.6f * std::fabs(x - head.x) + 0.4f * std::fabs(x - current);
        if (stuck && std::fabs(x - head.x) < 0.4f) {
            cost += 2000.0f;
        }
        if (blockedSide != 0 && (x - head.x) * static_cast<float>(blockedSide) > 0.0f) {
            cost += 2000.0f;
        }
        int budget = parts;
        for (const Seen* s : ahead) {
            const float dy = std::max(0.0f, s->position.y - head.y);
            // What the head meets first matters most: a lane blocked further up can still be left.
            const float near = 1.0f / (1.0f + dy / 3.0f);
            const float gap = std::fabs(x - s->position.x);
            switch (s->kind) {
            case Seen::Kind::Block:
            case Seen::Kind::MovingBlock: {
                const float margin = s->kind == Seen::Kind::MovingBlock ? 0.35f : 0.0f;
                if (gap < s->halfWidth + kHeadRadius + margin) {
                    cost += (s->number >= budget ? 1000.0f : 4.0f * static_cast<float>(s->number)) * near;
                    budget -= s->number;
                }
                break;
            }
            case Seen::Kind::Solid:
                if (gap < s->halfWidth + kHeadRadius) {
                    cost += 250.0f * near;
                }
                break;
            case Seen::Kind::Food:
                if (gap < kPickUpReach) {
                    // Aim at the piece's middle: a lane at the edge of its reach may miss it.
                    cost -= 5.0f * static_cast<float>(s->number) * near * (1.0f - 0.7f * gap / kPickUpReach);
                    budget += s->number;
                }
                break;
            case Seen::Kind::Item:
                if (gap < kPickUpReach) {
                    cost -= 10.0f * near * (1.0f - 0.7f * gap / kPickUpReach);
                }
                break;
            }
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = x;
        }
    }
    return best;
}

void Autopilot::Press(Vector2 screen) {
    pointer_ = screen;
    runner_.PointerDown(pointer_);
    down_ = true;
}

void Autopilot::Release() {
    if (down_) {
        runner_.PointerUp(pointer_);
        down_ = false;
    }
    seenHead_ = false;
    climbedTo_ = -1e9f;
    stillFrames_ = 0;
}

void Autopilot::Step() {
    const GameObject* head = snake_.head();
    const Camera* camera = Camera::main();
    if (!head || !camera || Screen::height() <= 0) {
        Release();
        return;
    }
    const Vector2 h = head->transform().position().xy();
    const float halfWidth = SnakeMovement::ViewHalfWidth();
    const Vector2 grip{static_cast<float>(Screen::width()) * 0.5f,
                       static_cast<float>(Screen::height()) * 0.22f};
    if (!down_) {
        Press(grip);
        previousX_ = h.x;
        seenHead_ = true;
        return;
    }
    const float dt = std::max(Time::deltaTime(), 1e-4f);
    const float vx = seenHead_ ? (h.x - previousX_) / dt : 0.0f;
    previousX_ = h.x;
    seenHead_ = true;

    // Breaking a block holds the head too, but costs parts as it goes.
    const int parts = static_cast<int>(snake_.BodyParts.size());
    if (h.y > climbedTo_ + 0.05f || parts != partsSeen_) {
        climbedTo_ = std::max(climbedTo_, h.y);
        partsSeen_ = parts;
        stillFrames_ = 0;
    } else {
        ++stillFrames_;
    }
    // Held for long on one side (a bar beside the head), it tries the other.
    if (stillFrames_ == 3 * kStuckFrames) {
        blockedSide_ = target_ > h.x ? 1 : -1;
    } else if (stillFrames_ < 3 * kStuckFrames) {
        blockedSide_ = 0;
    }
    target_ = ChooseLane(Look(), h, parts, halfWidth, target_, stillFrames_ > kStuckFrames, blockedSide_);
    const float wanted = std::clamp(kSteerGain * (target_ - h.x), -kSteerCap, kSteerCap);
    const float drag = std::clamp((wanted - vx) * kDragPerSpeed, -kMaxDragPerFrame, kMaxDragPerFrame);
    const float pixelsPerUnit = static_cast<float>(Screen::height()) / (2.0f * camera->orthographicSize);
    const float next = pointer_.x + drag * pixelsPerUnit;
    if (next < 0.0f || next > static_cast<float>(Screen::width())) {
        // The finger reached the screen's edge: lift it and take hold again in the middle.
        runner_.PointerUp(pointer_);
        down_ = false;
        return;
    }
    pointer_.x = next;
    runner_.PointerMove(pointer_);
}

} // namespace tv
