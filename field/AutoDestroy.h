// The numbered block: its life and number, colour by number, creature face, burst at zero and its
// bars. Barriers, rocks and wall segments carry it too, for the clean-up below the snake, the
// overlap rules between spawned objects and the fire-ball rules.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "snake/HeadTargets.h"

#include <string>
#include <vector>

namespace tv {

class SnakeMovement;
class TextLabel;
class Animator;

class AutoDestroy : public NumberedTarget {
public:
    // Objects this far below the head are removed.
    static constexpr float kBelowHead = 10.0f;

    AutoDestroy() = default;
    AutoDestroy(const AutoDestroy&) = default;

    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D* other) override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
    // One off the number, shown at once, the colour set from the number before the hit.
    int TakeHeadHit() override;

    // Writes life into the number display.
    void UpdateText();
    // Recolours the block from lifeForColor: green through yellow to red.
    void SetBoxColor();
    // Destroys every child tagged "Bar".
    void DeleteToAllBar();
    // Scales the block for the screen: taller screens shrink it.
    void SetBoxSize();

    // The colour rule on its own: the colour for v with red from maxLifeForRed on; false for v <= 0,
    // where the current colour stays.
    static bool BoxColorFor(float v, int maxLifeForRed, Color& out);
    // The face a block of this life shows in this chapter, and how far its number and burst move up.
    struct Face {
        std::string trigger;
        float y0 = 0.0f;
    };
    static Face FaceFor(int life, int chapter, int coin);
    // The life drawn for a kind with the chapter's life range, from a source of draws.
    static int DrawLife(int kind, int minBoxLife, int maxBoxLife, int currentLife);

    Ref<SnakeMovement> SM;
    int life = 0;
    float lifeForColor = 0.0f;
    Ref<TextLabel> thisTextMesh;
    std::vector<Ref<GameObject>> ToDestroy;
    std::vector<Ref<GameObject>> ToUnparent;
    int maxLifeForRed = 50;
    Vector3 initialPos{};
    Ref<Animator> animator;
    bool dontMove = false;
    bool isPasued = false;
    int HpKind = 1;
    // The face trigger fired at start, for the look and for checks.
    std::string faceTrigger;

private:
    Coroutine EnableSomeBars();
    Coroutine CheckDestory();
    void Remove(GameObject* object);
    bool isBursting_ = false;
};

// A thin bar between the blocks of a row.
class AutoDestroyBar : public Behaviour {
public:
    AutoDestroyBar();
    AutoDestroyBar(const AutoDestroyBar&) = default;

    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D* other) override;
    // Destroys the bar while it still hangs under its block.
    void CheckParent();

    Ref<SnakeMovement> SM;
};

} // namespace tv
