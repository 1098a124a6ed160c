// The spawner's side walls: the wall plan laid per stage, its advance as the snake climbs, and the
// building and styling of the segments.
#include "field/BlocksManager.h"
#include "field/Obstacles.h"
#include "platform/core/Log.h"
#include "platform/random/Random.h"
#include "platform/render/SpriteRenderer.h"
#include "server/GameData.h"
#include "snake/SnakeMovement.h"

#include <algorithm>
#include <cmath>

namespace tv {

// Binds one side's fields by reference, so the shared code below changes the manager's own lists,
// index and distances. The initialisers must stay in the order of WallSide's members.
BlocksManager::WallSide BlocksManager::Side(bool left) {
    if (left) {
        return {leftWallDistList,     leftWallBoolList,    leftWallDistCount,
                minSpwanLeftWallDist, previousLeftWallPos, true};
    }
    return {rightWallDistList,     rightWallBoolList,    rightWallDistCount,
            minSpwanRightWallDist, previousRightWallPos, false};
}

void BlocksManager::LayWallPlan() {
    if (const SnakeMovement* snake = SM.Get(); snake && snake->head()) {
        previousLeftWallPos = previousRightWallPos = snake->head()->transform().position().xy();
    }
    wallTotalCount = Random::Range(minSpawnWallCount, maxSpawnWallCount);
    Log::Info("minSpawnWallCount = " + std::to_string(minSpawnWallCount));
    Log::Info("maxSpawnWallCount = " + std::to_string(maxSpawnWallCount));
    wallTotalCount = std::max(wallTotalCount, 0);
    // Without walls the one unmarked slot spans the whole course, so no division by zero is needed.
    const float slot = totalDistance / static_cast<float>(std::max(wallTotalCount, 1)) * kWallSlotShare;
    // A wall has to fit its slot, so the length limit is cut to one less than the slot's whole
    // part: a slot of 12.75 turns a limit of 20 into 11. The cut stays in the member, where
    // SpawnWall reads it.
    if (slot < static_cast<float>(maxSpawnWallLength)) {
        maxSpawnWallLength = static_cast<int32_t>(slot) - 1;
        if (maxSpawnWallLength < minSpawnWallLength - 2) {
            minSpawnWallLength = maxSpawnWallLength - 2;
        }
    }
    Log::Info("wallTotalCount = " + std::to_string(wallTotalCount));

    PlanSide(Side(true), slot);
    PlanSide(Side(false), slot);

    // The int range leaves out its upper end, hence the + 1: with 3 walls leftRnd is 0 to 3 and
    // the right side gets the rest. The sides are marked independently, so both may use the same
    // slot number.
    const int leftRnd = Random::Range(0, wallTotalCount + 1);
    Log::Info("leftRnd = " + std::to_string(leftRnd));
    MarkSlots(leftWallBoolList, leftRnd);
    if (leftRnd < wallTotalCount) {
        const int rightRnd = wallTotalCount - leftRnd;
        Log::Info("rightRnd = " + std::to_string(rightRnd));
        MarkSlots(rightWallBoolList, rightRnd);
    }
}

// Both lists are rebuilt to the same length, so one index serves them. Each start is drawn inside
// its own slot: a course of 200 with 4 walls has slots of 200 / 4 * 0.85 = 42.5, the first start
// lies in 10 to 42.5, the second in 42.5 to 85 and the last in 127.5 to 157.25.
void BlocksManager::PlanSide(WallSide side, float slot) {
    side.dist.clear();
    side.marked.clear();
    side.index = 0;
    const int slots = std::max(wallTotalCount, 1);
    for (int i = 0; i < slots; ++i) {
        const float lower = i == 0 ? kFirstWallDistance : 0.0f;
        const float upper = i == slots - 1 ? kLastWallSlot * slot : slot;
        float planned = Random::Range(lower, upper);
        if (i > 0) {
            planned += slot * static_cast<float>(i);
        }
        side.dist.push_back(planned);
        side.marked.push_back(false);
    }
}

// Draws until count different slots are marked; a repeated draw just tries again. The list must
// start unmarked, as PlanSide leaves it, and count is capped at its size, or the loop would run
// out of free slots and never end.
void BlocksManager::MarkSlots(std::vector<bool>& marked, int count) {
    const int slots = static_cast<int>(marked.size());
    count = std::min(count, slots);
    for (int done = 0; done < count;) {
        const int i = Random::Range(0, slots);
        if (!marked[static_cast<size_t>(i)]) {
            marked[static_cast<size_t>(i)] = true;
            ++done;
        }
    }
}

void BlocksManager::WallStep() {
    StepSide(Side(true));
    StepSide(Side(false));
}

// Handles at most one slot per call, once the climb since side.previous exceeds that slot's
// distance.
void BlocksManager::StepSide(WallSide side) {
    const SnakeMovement* snake = SM.Get();
    const GameObject* head = snake ? snake->head() : nullptr;
    if (!head || side.index >= static_cast<int32_t>(side.dist.size())) {
        return;
    }
    const auto slot = static_cast<size_t>(side.index);
    if (side.dist[slot] >= head->transform().position().y - side.previous.y) {
        return;
    }
    // SpawnWall moves the index on itself, so only the unmarked branch does it here; a second
    // increment would skip a slot.
    if (side.marked[slot]) {
        side.marked[slot] = false;
        SpawnWall(side);
    } else {
        side.minDist = side.dist[slot];
        ++side.index;
    }
}

std::vector<GameObject*> BlocksManager::SpawnLeftWall() {
    return SpawnWall(Side(true));
}

std::vector<GameObject*> BlocksManager::SpawnRightWall() {
    return SpawnWall(Side(false));
}

std::vector<GameObject*> BlocksManager::SpawnWall(WallSide side) {
    Log::Info(side.left ? "SpawnLeftWall!" : "SpawnRightWall!");
    std::vector<GameObject*> segments;
    const int n = Random::Range(minSpawnWallLength, maxSpawnWallLength);
    const SnakeMovement* snake = SM.Get();
    const GameObject* head = snake ? snake->head() : nullptr;
    const GameObject* prefab = BlockPrefab04.Get();
    if (head && prefab) {
        const float unit = HalfWidth() / static_cast<float>(BarrierBoxAmount);
        const float column = side.left ? BarrierInterval * -2.0f : BarrierInterval;
        const float x = unit * column + BarrierDeltaPos * currentAspect;
        const float headY = head->transform().position().y;
        for (int i = 0; i < n; ++i) {
            const float y = currentAspect * (wallInterval * static_cast<float>(i - 2)) + headY + kWallAhead;
            GameObject* segment = WallPool.NextGameObject({x, y});
            if (!segment) {
                break;
            }
            // Scaled from the prefab, not from the segment, so a reused segment does not grow with
            // each use.
            segment->transform().SetLocalScale(prefab->transform().localScale() * kWallSegmentScale);
            SetWallType(i - 2, n - 2, segment);
            segments.push_back(segment);
        }
    } else if (!prefab) {
        Log::Error("BlocksManager: null BlockPrefab04!!");
    }

    if (side.index >= static_cast<int32_t>(side.dist.size())) {
        return segments;
    }
    // The plan advances even if no segment was built. A wall of 8 at distance 30 with interval 1
    // ends at 38, so a next start of 35 is moved up to 38 and the two do not overlap.
    side.minDist =
        wallInterval * static_cast<float>(std::max(n, 0)) + side.dist[static_cast<size_t>(side.index)];
    ++side.index;
    if (const auto next = static_cast<size_t>(side.index);
        next < side.dist.size() && side.dist[next] < side.minDist) {
        side.dist[next] = side.minDist;
    }
    return segments;
}

BlocksManager::WallType BlocksManager::WallTypeOf(int level) {
    static constexpr WallType kByTens[18] = {
        WallType::Soil,   WallType::Soil,   WallType::Water,  WallType::Soil, WallType::Stone1,
        WallType::Desert, WallType::stone2, WallType::Tree,   WallType::Lava, WallType::stone2,
        WallType::Desert, WallType::Soil,   WallType::Water,  WallType::Soil, WallType::Stone1,
        WallType::Lava,   WallType::Tree,   WallType::Desert,
    };
    // Level 25 gives 2, which is Water. Division truncates towards zero, so -5 still reads the
    // first entry and only -10 and below take the early return.
    const int tens = level / 10;
    if (tens < 0) {
        return WallType::Soil;
    }
    return tens >= 18 ? WallType::stone2 : kByTens[tens];
}

void BlocksManager::SetWallType(int i, int numberY, GameObject* boxInstance) {
    if (!boxInstance) {
        return;
    }
    const WallType type = WallTypeOf(GameData::Instance().USER_CURRENT_LEVEL);
    const auto unit = std::find_if(SpriteWalls.begin(), SpriteWalls.end(),
                                   [type](const WallUnit& u) { return u.wallType == type; });
    if (unit == SpriteWalls.end()) {
        Log::Error("BlocksManager: null SpriteWalls!!");
        return;
    }
    // The bottom test comes first, so a wall of one segment (i = -2, numberY = -1) gets the bottom
    // end. With five segments numberY is 3 and i = 2 is the top.
    const size_t element = i == -2 ? 0 : numberY == i + 1 ? 2 : 1;
    if (auto* renderer = boxInstance->GetComponent<SpriteRenderer>()) {
        renderer->sprite = unit->sprite[element];
    }
    // Set both ways, as a reused segment may have last served another look.
    if (Wall* wall = boxInstance->GetComponent<Wall>()) {
        type == WallType::Lava ? wall->SetEffectSprite() : wall->OffEffectSpirte();
    }
}

} // namespace tv
