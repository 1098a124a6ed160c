/*
 * Builds the game's whole object tree in code: templates, managers, camera, course, screen layers
 * and pop-ups, with the references between them. BuildGameScene makes an inactive root and the
 * controller, then runs the steps of Assembly in a fixed order. A step stores the handles it makes
 * in the shared Assembly, the controller or the returned GameScene, and later steps wire them into
 * their own objects. Templates for blocks, pick-ups and body parts are made apart from the root
 * and handed to the spawners and the snake. Activating the root at the end wakes the finished tree
 * at once.
 */
#include "app/GameScene.h"

#include "app/Feedback.h"
#include "app/GameSceneAds.h"
#include "app/ObstacleLooks.h"
#include "app/RewardEffects.h"
#include "app/SceneValues.h"
#include "app/sound/SoundRecipes.h"
#include "field/AutoDestroy.h"
#include "field/BGImageManager.h"
#include "field/BlocksManager.h"
#include "field/FoodBehavior.h"
#include "field/FoodManager.h"
#include "field/LevelDesign.h"
#include "field/Obstacles.h"
#include "flow/GameController.h"
#include "flow/SceneLinkTargets.h"
#include "lobby/ToastManager.h"
#include "lobby/UIManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "server/APIManager.h"
#include "server/GameData.h"
#include "server/ServerLink.h"
#include "services/LocalizeManager.h"
#include "services/SoundManager.h"
#include "services/Tags.h"
#include "snake/CameraMovement.h"
#include "snake/CameraResolution.h"
#include "snake/CheckBox.h"
#include "snake/HitBoxBehavior.h"
#include "snake/Jump.h"
#include "snake/SnakeMovement.h"

#include <fstream>
#include <sstream>

namespace tv {

namespace {

// Gives the two-digit suffix of the chapter pictures: 0 makes 00 as in block_00, 7 makes 07, and
// 12 stays 12.
std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// A UI node under parent, anchored between anchorMin and anchorMax with the given size and position.
GameObject* UiNode(Scene& scene, const std::string& name, Transform* parent, Vector2 anchorMin,
                   Vector2 anchorMax, Vector2 size = {}, Vector2 position = {}) {
    // Equal anchors pin the node to one point of the parent. Anchors apart tie it to a stretch of
    // the parent, as with the progress bar, which runs from 0.09 to 0.4 of the width.
    GameObject* node = scene.CreateGameObject(name, parent);
    RectTransform* rect = RectTransform::Ensure(*node);
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return node;
}

// Anchors at opposite corners, with no extra size or offset, make the node cover its parent at any
// output size. The layers, the dim covers and the loading covers are made this way.
GameObject* Stretch(Scene& scene, const std::string& name, Transform* parent) {
    return UiNode(scene, name, parent, {0.0f, 0.0f}, {1.0f, 1.0f});
}

// The anchor is a point in fractions of the parent, and position is an offset from it. The initial
// caption stays until localisation or the text's owner replaces it.
Text* UiText(Scene& scene, const std::string& name, Transform* parent, Vector2 anchor, Vector2 size,
             Vector2 position, int fontSize, const std::string& initial = {}) {
    GameObject* node = UiNode(scene, name, parent, anchor, anchor, size, position);
    Text* text = node->AddComponent<Text>();
    text->fontSize = fontSize;
    text->text = initial;
    // Small labels get a thinner outline, so the strokes of Korean glyphs stay open.
    text->outlineWidth = fontSize <= 44 ? 2.0f : 3.0f;
    text->outlineColor = Color::Hex(0x3A2A55);
    return text;
}

// The caption is a child as large as the button and is found again through ButtonLabel. The button
// comes back without a click action: the caller adds one or hands the button on to another object.
Button* UiButton(Scene& scene, const std::string& name, Transform* parent, Vector2 anchor, Vector2 size,
                 Vector2 position, const std::string& label, const std::string& sprite) {
    GameObject* node = UiNode(scene, name, parent, anchor, anchor, size, position);
    Image* image = node->AddComponent<Image>();
    image->sprite = sprite;
    Button* button = node->AddComponent<Button>();
    button->SetTargetGraphic(image);
    UiText(scene, "Text", &node->transform(), {0.5f, 0.5f}, size, {}, 56, label);
    return button;
}

// Lets the label follow the selected language through its localisation key. Without a table (a scene
// built with no session, or a missing asset) the label keeps its built-in caption.
Text* Localized(Text* text, const char* key) {
    if (LocalizeManager::defaultAsset.empty()) {
        return text;
    }
    auto* localize = text->gameObject()->AddComponent<LocalizeComponent>();
    localize->localizeType = LocalizeType::Text;
    localize->Key = key;
    return text;
}

// Meant for buttons made by UiButton, which puts a Text under the button. The result goes straight
// into Localized, which uses the pointer without a test once a localisation table is set.
Text* ButtonLabel(Button* button) {
    return button->gameObject()->GetComponentInChildren<Text>(true);
}

// A layer covers the canvas and is shown or hidden through its CanvasGroup, by the same controller
// calls in both cases; the node itself stays active. A new layer therefore needs its starting
// state passed here and not a SetActive call.
CanvasGroup* Layer(Scene& scene, const std::string& name, Transform* canvas, bool shown) {
    GameObject* node = Stretch(scene, name, canvas);
    CanvasGroup* group = node->AddComponent<CanvasGroup>();
    shown ? GameController::EnableCG(group) : GameController::DisableCG(group);
    return group;
}

// The body-part template: picture, body, head contact circle, god-mode look-ahead box and children.
GameObject* BuildBodyTemplate(Scene& scene) {
    // The children are made in a fixed order: HeadEffect 0, FireBallPoint 1, GodMode 2, CheckBox
    // 3. The notes below name the first two by index, so a further child belongs at the end, where
    // it does not shift the others.
    GameObject* part = scene.CreateTemplate("BodyPart");
    part->SetTag(std::string(tags::Snake));
    auto* renderer = part->AddComponent<SpriteRenderer>();
    renderer->sprite = "head_100_0";
    renderer->size = {scene::kPartSpriteSize, scene::kPartSpriteSize};
    renderer->SetSortingOrder(scene::kPartSortingOrder);
    auto* body = part->AddComponent<Rigidbody2D>();
    body->SetBodyType(RigidbodyType2D::Dynamic);
    body->SetMass(scene::kPartMass);
    body->SetLinearDrag(scene::kPartLinearDrag);
    body->SetGravityScale(scene::kPartGravityScale);
    // Frozen rotation keeps contacts from turning a part, and with it the picture and the child
    // objects that hang on it.
    body->SetConstraints(scene::kPartFreezeRotation ? RigidbodyConstraints2D::FreezeRotation
                                                    : RigidbodyConstraints2D::None);
    auto* circle = part->AddComponent<CircleCollider2D>();
    circle->SetRadius(scene::kPartRadius);
    part->AddComponent<HitBoxBehavior>();

    // Child 0: the head effect, a soft glow shown on the head.
    GameObject* effect = scene.CreateGameObject("HeadEffect", &part->transform());
    auto* glow = effect->AddComponent<SpriteRenderer>();
    glow->sprite = "shield";
    glow->size = {0.5f, 0.5f};
    glow->color = Color(1.0f, 1.0f, 1.0f, 0.35f);
    glow->SetSortingOrder(scene::kPartSortingOrder - 1);
    effect->SetActive(false);
    // Child 1: where fire balls leave the head.
    GameObject* firePoint = scene.CreateGameObject("FireBallPoint", &part->transform());
    firePoint->transform().SetLocalPosition({0.0f, 0.3f, 0.0f});
    GameObject* shield = scene.CreateGameObject("GodMode", &part->transform());
    auto* shieldSprite = shield->AddComponent<SpriteRenderer>();
    shieldSprite->sprite = "shield";
    shieldSprite->size = {0.6f, 0.6f};
    shield->SetActive(false);
    GameObject* checkBox = scene.CreateGameObject("CheckBox", &part->transform());
    // A trigger, so the look-ahead box reports what it meets without pushing it or stopping the
    // part. The circle on the part itself is the solid contact.
    auto* box = checkBox->AddComponent<BoxCollider2D>();
    box->SetSize(scene::kCheckBoxSize);
    box->SetOffset(scene::kCheckBoxOffset);
    box->SetIsTrigger(true);
    checkBox->AddComponent<CheckBox>();
    // The jump waits switched off until the snake jumps.
    auto* jump = part->AddComponent<Jump>();
    jump->upSizeTime = scene::kJumpTickTime;
    jump->downSizeTime = scene::kJumpTickTime;
    jump->checkJumpTime = scene::kJumpCheckTime;
    jump->SetEnabled(false);
    return part;
}

// A burst of puffs where a block breaks or the head is lost.
ParticleEmitter* Burst(GameObject& object, Color colour) {
    auto* burst = object.AddComponent<ParticleEmitter>();
    burst->burstCount = 14;
    burst->startLifetime = 0.45f;
    burst->startSpeed = 2.5f;
    burst->speedVariation = 1.0f;
    burst->startColor = colour;
    // The end colour is the start colour at zero alpha, so the puffs fade out without changing
    // hue.
    burst->endColor = Color(colour.r, colour.g, colour.b, 0.0f);
    burst->startSize = 0.18f;
    burst->duration = 0.5f;
    return burst;
}

// The numbered block: tinted body, outlined number, creature animation, burst and a hanging bar.
GameObject* BuildBlockTemplate(Scene& scene) {
    GameObject* block = scene.CreateTemplate("Block");
    block->SetTag(std::string(tags::Box));
    block->transform().SetLocalScale({scene::kBlockTemplateScale, scene::kBlockTemplateScale, 1.0f});
    auto* renderer = block->AddComponent<SpriteRenderer>();
    renderer->sprite = "block_00";
    renderer->SetSortingOrder(scene::kBlockSortingOrder);
    block->AddComponent<BoxCollider2D>()->SetSize({1.0f, 1.0f});
    // A slightly smaller trigger lets overlapping spawned objects sort themselves out.
    auto* overlap = block->AddComponent<BoxCollider2D>();
    // 0.96 against the solid box's 1.0 leaves a margin of 0.02 on each side, in the block's own
    // units. Neighbours that merely touch edge to edge therefore do not count as overlapping.
    overlap->SetSize({0.96f, 0.96f});
    overlap->SetIsTrigger(true);
    auto* animator = block->AddComponent<Animator>();
    animator->AddState({"Idle", 1.0f, {}, true, 1.0f});
    for (const char* face :
         {"CommonMonster01", "CommonMonster02", "Monster01", "Monster02", "Monster03", "Monster04",
          "Monster05", "Monster06", "Monster07", "Monster08", "Monster09", "Monster10"}) {
        // One name serves as the state and as both names in the transition to it, so adding a
        // creature takes one more entry in the list above.
        animator->AddState({face, 1.0f, {}, true, 1.0f});
        animator->AddTransition({}, face, face);
    }
    // A starting value. When PlayFeedback first sees a block it replaces this with the red life of
    // the current chapter, if the two differ, and has the block coloured again.
    block->AddComponent<AutoDestroy>()->maxLifeForRed = scene::kMaxLifeForRed;

    GameObject* text = scene.CreateGameObject("Block Text", &block->transform());
    auto* label = text->AddComponent<TextLabel>();
    label->fontSize = scene::kBlockTextSize;
    label->outlineWidth = scene::kBlockTextOutline;
    label->outlineColor = scene::kBlockTextOutlineColor;
    // Sorting orders within a block: the bar lies one below the picture and the number two above
    // it, so the number stays readable on the tinted body.
    label->SetSortingOrder(scene::kBlockSortingOrder + 2);
    GameObject* particles = scene.CreateGameObject("Particle System", &block->transform());
    Burst(*particles, Color(1.0f, 0.95f, 0.7f, 1.0f));

    GameObject* bar = scene.CreateGameObject("Bar", &block->transform());
    bar->SetTag(std::string(tags::Bar));
    bar->transform().SetLocalPosition({scene::kBarLocalPos.x, scene::kBarLocalPos.y, 0.0f});
    auto* barSprite = bar->AddComponent<SpriteRenderer>();
    barSprite->sprite = "bar";
    barSprite->size = scene::kBarLocalSize;
    barSprite->SetSortingOrder(scene::kBlockSortingOrder - 1);
    bar->AddComponent<BoxCollider2D>()->SetSize(scene::kBarLocalSize);
    bar->AddComponent<AutoDestroyBar>();
    return block;
}

// Uses the same pair of boxes as the block: a solid one of full size for contacts and a trigger at
// 96 percent for finding overlapping spawns. Picture and boxes come from kBarrierSpriteSize, so
// changing that constant moves them together.
GameObject* BuildBarrierTemplate(Scene& scene) {
    GameObject* barrier = scene.CreateTemplate("Barrier");
    barrier->SetTag(std::string(tags::Barrier));
    barrier->transform().SetLocalScale({scene::kBarrierTemplateScale, scene::kBarrierTemplateScale, 1.0f});
    auto* renderer = barrier->AddComponent<SpriteRenderer>();
    renderer->sprite = "barrier_00";
    renderer->size = scene::kBarrierSpriteSize;
    renderer->SetSortingOrder(scene::kBlockSortingOrder);
    barrier->AddComponent<BoxCollider2D>()->SetSize(scene::kBarrierSpriteSize);
    auto* overlap = barrier->AddComponent<BoxCollider2D>();
    overlap->SetSize(scene::kBarrierSpriteSize * 0.96f);
    overlap->SetIsTrigger(true);
    barrier->AddComponent<AutoDestroy>();
    barrier->AddComponent<Barrier>();
    return barrier;
}

GameObject* BuildRockTemplate(Scene& scene) {
    GameObject* rock = scene.CreateTemplate("Rock");
    rock->SetTag(std::string(tags::Rock));
    auto* renderer = rock->AddComponent<SpriteRenderer>();
    renderer->sprite = "rock";
    renderer->size = {scene::kRockSize, scene::kRockSize};
    renderer->SetSortingOrder(scene::kBlockSortingOrder);
    // The contact box is 85 percent of the picture: a rock 1.0 wide would have 0.075 free on each
    // side, so brushing the edge of the picture is not yet a hit.
    rock->AddComponent<BoxCollider2D>()->SetSize({scene::kRockSize * 0.85f, scene::kRockSize * 0.85f});
    rock->AddComponent<AutoDestroy>();
    rock->AddComponent<Rock>();
    return rock;
}

// Picture and contact box have separate constants here, kWallSize and kWallColliderSize, so one
// can change without the other. The rock, by contrast, derives both from kRockSize.
GameObject* BuildWallTemplate(Scene& scene) {
    GameObject* wall = scene.CreateTemplate("Wall");
    wall->SetTag(std::string(tags::Wall));
    auto* renderer = wall->AddComponent<SpriteRenderer>();
    renderer->sprite = "wall_soil_1";
    renderer->size = scene::kWallSize;
    renderer->SetSortingOrder(scene::kBlockSortingOrder);
    wall->AddComponent<BoxCollider2D>()->SetSize(scene::kWallColliderSize);
    wall->AddComponent<AutoDestroy>();
    AddLavaEffects(scene, *wall);
    wall->AddComponent<Wall>();
    return wall;
}

// A pick-up template: picture, trigger box, the pick-up rules and a body for its contacts.
GameObject* BuildPickUpTemplate(Scene& scene, const char* tag, const char* sprite, float size) {
    // The tag doubles as the template's name. The callers pass it as plain text, so a spelling
    // changed there changes the tag the item is recognised by.
    GameObject* item = scene.CreateTemplate(tag);
    item->SetTag(tag);
    auto* renderer = item->AddComponent<SpriteRenderer>();
    renderer->sprite = sprite;
    renderer->size = {size, size};
    renderer->SetSortingOrder(scene::kPickUpSortingOrder);
    // A dynamic body without gravity, so the trigger also meets blocks, which have no body.
    auto* body = item->AddComponent<Rigidbody2D>();
    body->SetBodyType(RigidbodyType2D::Dynamic);
    body->SetGravityScale(0.0f);
    auto* box = item->AddComponent<BoxCollider2D>();
    // 80 percent of the picture, so the snake has to reach a little into it: an item drawn 0.5
    // wide has a box 0.4 wide.
    box->SetSize({size * 0.8f, size * 0.8f});
    box->SetIsTrigger(true);
    item->AddComponent<FoodBehavior>();
    return item;
}

// The spawner's five templates; food shows its worth on a label over the tail picture.
void ConfigureFood(Scene& scene, FoodManager& food) {
    // Just the food gets a number label; the star and the three power items are plain pick-ups.
    // The label hangs on the piece as a child, so it follows the piece wherever that is placed.
    GameObject* piece = BuildPickUpTemplate(scene, "Food", "tail_00", scene::kFoodSize);
    GameObject* text = scene.CreateGameObject("Food Text", &piece->transform());
    text->transform().SetLocalPosition({0.0f, scene::kFoodTextAbove, 0.0f});
    auto* label = text->AddComponent<TextLabel>();
    label->fontSize = scene::kFoodTextSize;
    label->outlineWidth = scene::kBlockTextOutline;
    label->outlineColor = scene::kBlockTextOutlineColor;
    label->SetSortingOrder(scene::kPickUpSortingOrder + 1);
    food.FoodPrefab = piece;
    food.StarPrefab = BuildPickUpTemplate(scene, "Star", "item_star", scene::kStarSize);
    // Wave items are set to scale 0.4 when placed, so their templates are drawn large.
    food.GodPrefab = BuildPickUpTemplate(scene, "GodMode", "item_godmode", scene::kWaveItemSize);
    food.FirePrefab = BuildPickUpTemplate(scene, "Fire", "item_fire", scene::kWaveItemSize);
    food.BoosterPrefab = BuildPickUpTemplate(scene, "Booster", "item_booster", scene::kBoosterSize);
    food.distanceBooster = scene::kDistanceBooster;
}

// The fire ball: a trigger climbing straight up, destroyed by what it hits.
GameObject* BuildFireBallTemplate(Scene& scene) {
    GameObject* ball = scene.CreateTemplate("FireBall");
    ball->SetTag(std::string(tags::FireBall));
    auto* renderer = ball->AddComponent<SpriteRenderer>();
    renderer->sprite = "fireball";
    renderer->size = {scene::kFireBallSize, scene::kFireBallSize};
    renderer->SetSortingOrder(scene::kPickUpSortingOrder);
    auto* body = ball->AddComponent<Rigidbody2D>();
    // A dynamic body without gravity gives the ball contacts without pulling it down. The circle
    // below is a trigger, so a hit is reported but the ball does not shove what it meets.
    body->SetBodyType(RigidbodyType2D::Dynamic);
    body->SetGravityScale(0.0f);
    auto* circle = ball->AddComponent<CircleCollider2D>();
    // A radius of 0.4 times the size makes the contact circle 80 percent as wide as the picture: a
    // ball 0.5 wide has radius 0.2 and a circle 0.4 across.
    circle->SetRadius(scene::kFireBallSize * 0.4f);
    circle->SetIsTrigger(true);
    return ball;
}

// The spawner's templates, per-chapter art and life ranges, and the group bars go to.
void ConfigureBlocks(Scene& scene, BlocksManager& blocks, Transform* root) {
    // The four slots are told apart by number alone: 01 is the numbered block, 02 the barrier, 03
    // the rock and 04 the wall. Swapping two assignments would put one kind in the other's place.
    blocks.BlockPrefab01 = BuildBlockTemplate(scene);
    blocks.BlockPrefab02 = BuildBarrierTemplate(scene);
    blocks.BlockPrefab03 = BuildRockTemplate(scene);
    blocks.BlockPrefab04 = BuildWallTemplate(scene);
    blocks.distanceSnakeBarrier = scene::kDistanceSnakeBarrier;
    for (int c = 0; c < BlocksManager::kChapters; ++c) {
        const auto i = static_cast<size_t>(c);
        // Index c is the chapter counted from 0, so entry 3 uses barrier_03 and block_03. Its
        // least life is the base plus 3 and its greatest the base plus 3 times kBoxLifeMaxStep, so
        // the range moves up chapter by chapter.
        blocks.SpriteDefence[i] = "barrier_" + TwoDigits(c);
        blocks.SpriteBlock[i] = "block_" + TwoDigits(c);
        blocks.BoxLifes[i] = {scene::kBoxLifeMinBase + c,
                              scene::kBoxLifeMaxBase + scene::kBoxLifeMaxStep * c};
    }
    blocks.TrBarGroups = scene.CreateGameObject("BarGroups", root);
    blocks.SpriteWalls = WallUnits();
}

// Fills the stage lists with their full size and default values, then prepares the per-chapter
// copy from the table. It works in two passes: the first shapes CHAPTER_INFO, the second reads the
// table into a scratch object and copies one entry per chapter from it. The design passed in does
// not load the table here.
void SizeStageTables(LevelDesign& design, const std::string& table) {
    design.CHAPTER_INFO.assign(scene::kChapterCount, {});
    for (int c = 0; c < scene::kChapterCount; ++c) {
        auto& chapter = design.CHAPTER_INFO[static_cast<size_t>(c)];
        chapter.CHAPTER_NAME = "CP." + std::to_string(c + 1);
        chapter.LEVEL_INFO.resize(LevelDesign::kStagesPerChapter);
        for (int s = 0; s < LevelDesign::kStagesPerChapter; ++s) {
            auto& stage = chapter.LEVEL_INFO[static_cast<size_t>(s)];
            // Stages are numbered through all chapters from 1. With ten stages to a chapter, c = 2
            // and s = 4 give 2 * 10 + 4 + 1 = 25, in the chapter named CP.3.
            stage.LEVEL_NAME = std::to_string(c * LevelDesign::kStagesPerChapter + s + 1);
            // The shared defaults go in first and the chances for barriers and bars are written
            // over them. The other order would lose the four values.
            stage.STAGE_UNIT = scene::ChapterZero();
            stage.STAGE_UNIT.BarrierBox4Percent = scene::kBarrierBox4Percent;
            stage.STAGE_UNIT.BarrierBox3Percent = scene::kBarrierBox3Percent;
            stage.STAGE_UNIT.BarrierBox2Percent = scene::kBarrierBox2Percent;
            stage.STAGE_UNIT.BarPercent = scene::kBarPercent;
        }
    }
    // The per-chapter copy takes each chapter's column, read with the same loader.
    LevelDesign columns;
    // The scratch object gets the sized lists before it loads, so the loader has entries to write
    // to. It is a local that hangs on no game object and is gone when the function returns.
    columns.CHAPTER_INFO = design.CHAPTER_INFO;
    columns.localizeAsset = table;
    columns.LoadTable();
    design.STAGE_INFO.resize(scene::kStageInfoCount);
    for (int c = 0; c < scene::kStageInfoCount; ++c) {
        // Takes stage 0 of chapter c as that chapter's entry. The index goes into CHAPTER_INFO,
        // which has kChapterCount entries, so kStageInfoCount must not be larger than that.
        design.STAGE_INFO[static_cast<size_t>(c)] = {
            "CP." + std::to_string(c + 1),
            columns.CHAPTER_INFO[static_cast<size_t>(c)].LEVEL_INFO[0].STAGE_UNIT};
    }
}

} // namespace

// Returns the file's bytes unchanged; binary mode keeps line ends as they are. A missing file is
// logged and gives an empty string, and an empty file gives the same string without a log entry,
// so the result alone does not tell the two apart.
std::string LoadStageTableAsset(const std::string& assetsDir) {
    std::ifstream in(assetsDir + "/stage_table.csv", std::ios::binary);
    if (!in) {
        Log::Error("stage table asset missing: " + assetsDir + "/stage_table.csv");
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// A pop-up over parent: a dim cover that takes every press (cover, returned through the last
// argument) and a panel of the given size in its middle, whose transform is returned.
Transform* DimmedPanel(Scene& scene, const std::string& coverName, const std::string& panelName,
                       Transform* parent, Vector2 size, GameObject*& cover) {
    // The panel hangs under the cover, so switching the cover on or off moves both. Callers put
    // their contents on the returned panel but must keep the cover as the handle for showing the
    // pop-up. It comes back active, and both callers switch it off themselves.
    cover = Stretch(scene, coverName, parent);
    cover->AddComponent<Image>()->sprite = "ui_dim";
    GameObject* panel = UiNode(scene, panelName, &cover->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, size);
    panel->AddComponent<Image>()->sprite = "ui_panel";
    return &panel->transform();
}

// What the assembly steps share: the scene, the inactive root the managers hang under, the
// handles made so far and the objects one step makes for a later one to wire.
struct Assembly {
    // The stage table, the localisation table and the sounds.
    void BuildManagers(const GameSceneDef& def);
    // The main camera and its follow.
    void BuildCamera();
    // Background: tiles that leapfrog up behind the camera, with the decorated themes' walls.
    void BuildBackground();
    // The snake, its body-part template, its parts label and hit effect.
    void BuildSnake();
    // The block and the food spawners.
    void BuildSpawners();
    // The goal line, the finish point and the clearing trigger before the goal.
    void BuildGoal();
    // The canvas and its screen layers.
    void BuildLayers();
    // The lobby layer: level, scores, stage marks, gold and the play button.
    void BuildLobbyLayer();
    // The play layer: score, progress bar and stage numbers.
    void BuildPlayLayer();
    // The game-over pop-up: revive by ad or gold, and retry.
    void BuildGameOverPopUp();
    // The clear pop-up: stage, tally lines, its buttons, and the retry after a failed game log.
    void BuildClearPopUp();
    // The loading covers of the game and of the lobby.
    void BuildLoading();
    // The quit confirmation and the server-check pop-up on the lobby layer, and the floating score template.
    void BuildLobbyPopUps();
    // The lobby controller and the toasts.
    void BuildLobbyManagers();
    // The reply targets, and with a server the request layer and the sign-in link.
    void BuildServerLink(const GameSceneDef& def);

    // These four are filled by position in BuildGameScene, in the order scene, root, out, gc. A
    // new field belongs after them, with a default value, or the values land in the wrong members.
    Scene& scene;
    Transform* root;
    GameScene& out;
    GameController* gc;
    // From here on the handles are null until their step has run, and the steps use them without a
    // test. They are plain pointers to objects in the scene, and this struct itself lasts only for
    // the call of BuildGameScene.
    GameObject* cameraObject = nullptr;
    CameraMovement* follow = nullptr;
    BGImageManager* bg = nullptr;
    // Made by BuildSnake, then used by the spawners, the goal, the game-over pop-up and the reward
    // effects, so the snake has to come before these.
    SnakeMovement* snake = nullptr;
    Transform* canvas = nullptr;
    CanvasGroup* menu = nullptr;
    CanvasGroup* game = nullptr;
    CanvasGroup* over = nullptr;
    CanvasGroup* clear = nullptr;
    // Set by BuildLobbyLayer and not together with menu in BuildLayers. BuildLobbyPopUps hangs its
    // pop-ups on it, so the lobby layer has to be filled first.
    Transform* menuT = nullptr;
    Text* goldText = nullptr;
    // Made with the game-over pop-up, although its price label and coin are added later, in
    // BuildLobbyManagers, where the UIManager that holds the price text exists.
    Button* gold = nullptr;
    Text* clearStage = nullptr;
    Image* clearTail = nullptr;
    GameObject* loading = nullptr;
    // The server pop-up's parts wait here between two steps: BuildLobbyPopUps makes them, and
    // BuildLobbyManagers gives them to the UIManager and connects the retry button.
    GameObject* serverPopUp = nullptr;
    Text* serverText = nullptr;
    Button* serverRetry = nullptr;
    UIManager* ui = nullptr;
};

void Assembly::BuildManagers(const GameSceneDef& def) {
    GameObject* designObject = scene.CreateGameObject("LevelDesign", root);
    LevelDesign* design = designObject->AddComponent<LevelDesign>();
    // Done before the component can wake, so its lists already have their full size and defaults
    // by then. The table text is handed over separately just below.
    SizeStageTables(*design, def.stageTable);
    design->localizeAsset = def.stageTable;
    out.levelDesign = design;

    // The localisation table, read before any label asks it for a string.
    GameObject* localizeObject = scene.CreateGameObject("LocalizeManager", root);
    auto* localize = localizeObject->AddComponent<LocalizeManager>();
    localize->localizeAsset = LocalizeManager::defaultAsset;
    // The name is looked up when it is asked for and not copied now, so a nickname that becomes
    // known after the scene was built is still used.
    localize->nicknameSource = [] { return GameData::Instance().USER_NICKNAME; };

    GameObject* soundObject = scene.CreateGameObject("SoundManager", root);
    out.sound = soundObject->AddComponent<SoundManager>();
    // The groups exist before BuildSoundObjects is given their parent. MainGame is also the group
    // named by the press sound in BuildGameScene, so renaming it means changing both places.
    for (const char* group : {"BGM", "MainGame", "SimCity"}) {
        scene.CreateGameObject(group, &soundObject->transform());
    }
    // Without a mixer the clips need only their lengths, which cost nothing to make.
    if (!AudioClipRegistry::Shared().Contains("LobbyBgm")) {
        sound::RegisterSoundClips(AudioClipRegistry::Shared(), false);
    }
    sound::BuildSoundObjects(*soundObject, AudioClipRegistry::Shared());
}

void Assembly::BuildCamera() {
    cameraObject = scene.CreateGameObject("Main Camera", root);
    cameraObject->SetTag(std::string(tags::MainCamera));
    cameraObject->transform().SetPosition(scene::kCameraStart);
    Camera* camera = cameraObject->AddComponent<Camera>();
    camera->orthographicSize = scene::kOrthographicSize;
    camera->backgroundColor = scene::kCameraBackground;
    cameraObject->AddComponent<CameraResolution>();
    // The follow has no target yet, since the snake does not exist at this point. BuildSnake fills
    // in follow->snakeMovement, which is why the camera step comes first.
    follow = cameraObject->AddComponent<CameraMovement>();
    out.camera = camera;
    out.cameraMovement = follow;
    gc->CM = follow;
}

void Assembly::BuildBackground() {
    GameObject* bgObject = scene.CreateGameObject("BGImageManager", root);
    bg = bgObject->AddComponent<BGImageManager>();
    for (int i = 0; i < scene::kBackgroundTiles; ++i) {
        GameObject* tile = scene.CreateGameObject("BGImage" + std::to_string(i), &bgObject->transform());
        // Each tile starts one tile height above the one before, so the column has no gaps: with a
        // height of 10 the tiles lie at the first position, then 10 and 20 above it.
        tile->transform().SetPosition(
            {0.0f, scene::kBackgroundFirstTileY + scene::kBackgroundTileSize.y * static_cast<float>(i),
             5.0f});
        auto* tileSprite = tile->AddComponent<SpriteRenderer>();
        tileSprite->sprite = "bg_00";
        tileSprite->size = scene::kBackgroundTileSize;
        // A sorting layer below 0, so the background stays under the course whatever sorting order
        // an object there has. The decorations use the same layer with order 1 and so lie on top
        // of their tile.
        tileSprite->SetSortingLayer(-1);
        bg->TrBGImage.push_back(tile);
        // The decorated themes' side walls and ornament ride on each tile; hidden in plain themes.
        auto decoration = [&](const char* name, Vector2 at, Vector2 size) {
            GameObject* deco = scene.CreateGameObject(name, &tile->transform());
            deco->transform().SetLocalPosition({at.x, at.y, 0.0f});
            auto* r = deco->AddComponent<SpriteRenderer>();
            r->size = size;
            r->SetSortingLayer(-1);
            r->SetSortingOrder(1);
            r->SetEnabled(false);
            // The list is flat and its order matters: tile i adds its left wall at 3 * i, its
            // right wall at 3 * i + 1 and its ornament at 3 * i + 2. The ornament of tile 2 is
            // entry 8. Another decoration per tile would shift the entries of the tiles after it.
            bg->SpriteDecoRenderer.push_back(r);
        };
        decoration("Wall", {-2.85f, 0.0f}, {0.5f, 10.0f});
        decoration("Wall", {2.85f, 0.0f}, {0.5f, 10.0f});
        // The ornament changes sides from tile to tile: left on even tiles and right on odd ones.
        decoration("Deco", {i % 2 == 0 ? -1.6f : 1.6f, 1.5f}, {1.6f, 1.6f});
    }
    // Tile and wall tints of the decorated themes 10, 14 and 18: warm, cool and dusk.
    bg->ColorDecoBG = {Color::Hex(0xFFF1DC), Color::Hex(0xDDEBFF), Color::Hex(0xE9D6F2)};
    bg->ColorDecoWall = {Color::Hex(0xF5D7A8), Color::Hex(0xB9D4F0), Color::Hex(0xC9A9DC)};
    for (int c = 0; c < scene::kChapterLooks; ++c) {
        bg->SpriteBG.push_back("bg_" + TwoDigits(c));
    }
    for (int d = 0; d < scene::kDecorationPictures; ++d) {
        bg->SpriteDecoBG.push_back("bg_deco_" + std::to_string(d));
    }
    // The camera object comes from BuildCamera, so that step has to run before this one.
    bg->cameraTr = cameraObject;
    gc->BGIM = bg;
}

void Assembly::BuildSnake() {
    GameObject* bodyTemplate = BuildBodyTemplate(scene);
    out.bodyTemplate = bodyTemplate;
    GameObject* snakeObject = scene.CreateGameObject("Snake", root);
    snake = snakeObject->AddComponent<SnakeMovement>();
    snake->BodyPrefab = bodyTemplate;
    snake->FireBallPrefab = BuildFireBallTemplate(scene);
    snake->LerpTimeX = scene::kLerpTimeX;
    snake->LerpTimeY = scene::kLerpTimeY;
    snake->initialAmount = scene::kInitialAmount;
    // Lists the head pictures per skin, in frame order: skin 100 has head_100_0, head_100_1 and so
    // on. The body template starts with head_100_0, and the UIManager's skin list runs over the
    // same range.
    for (int skin = scene::kFirstSkin; skin < scene::kFirstSkin + scene::kSkinCount; ++skin) {
        UserAni ani{skin, {}};
        for (int frame = 0; frame < scene::kHeadFrames; ++frame) {
            ani.sprite.push_back("head_" + std::to_string(skin) + "_" + std::to_string(frame));
        }
        snake->SpriteUser.push_back(ani);
    }
    for (int c = 0; c < scene::kChapterLooks; ++c) {
        snake->SpriteTail.push_back("tail_" + TwoDigits(c));
    }
    GameObject* labelObject = scene.CreateGameObject("Parts Amount Text", &snakeObject->transform());
    TextLabel* label = labelObject->AddComponent<TextLabel>();
    label->fontSize = scene::kPartsLabelFontSize;
    label->outlineWidth = 0.08f;
    label->SetSortingOrder(scene::kPartSortingOrder + 100);
    snake->PartsAmountTextMesh = label;
    snakeObject->SetTag(std::string(tags::SnakeManager));
    // The effect hangs under the root and not under the snake, so moving the snake's object does
    // not drag a running burst along.
    GameObject* hitEffect = scene.CreateGameObject("SnakeParticle", root);
    snake->SnakeParticle = Burst(*hitEffect, Color(1.0f, 0.45f, 0.35f, 1.0f));
    // Closes the references left open earlier: the camera's follow, the background and the
    // controller were made before the snake and get it now. A later step that needs the snake
    // takes it from the Assembly field.
    follow->snakeMovement = snake;
    bg->SM = snake;
    gc->SM = snake;
    out.snake = snake;
}

void Assembly::BuildSpawners() {
    GameObject* blocksObject = scene.CreateGameObject("BlocksManager", root);
    BlocksManager* blocks = blocksObject->AddComponent<BlocksManager>();
    // Both spawners get the snake and their templates while the root is inactive, so these fields
    // are complete before either component can wake and start placing objects.
    blocks->SM = snake;
    ConfigureBlocks(scene, *blocks, root);
    gc->BM = blocks;
    GameObject* foodObject = scene.CreateGameObject("FoodManager", root);
    FoodManager* food = foodObject->AddComponent<FoodManager>();
    food->SM = snake;
    ConfigureFood(scene, *food);
    gc->FM = food;
}

void Assembly::BuildGoal() {
    GameObject* finishLine = scene.CreateGameObject("FinishLine", root);
    auto* lineSprite = finishLine->AddComponent<SpriteRenderer>();
    lineSprite->sprite = "goal_line";
    lineSprite->size = scene::kGoalLineSize;
    // The trigger and the finish point are children of the line, so placing the line places all
    // three, and hiding it also takes the trigger out of play.
    GameObject* goal = scene.CreateGameObject("GoalLine", &finishLine->transform());
    goal->SetTag(std::string(tags::GoalLine));
    auto* goalBox = goal->AddComponent<BoxCollider2D>();
    goalBox->SetSize(scene::kGoalLineSize);
    goalBox->SetIsTrigger(true);
    GameObject* finishPoint = scene.CreateGameObject("FinishMovePos", &finishLine->transform());
    finishPoint->transform().SetLocalPosition({0.0f, scene::kFinishMoveAbove, 0.0f});
    auto* flag = finishPoint->AddComponent<SpriteRenderer>();
    flag->sprite = "finish_flag";
    // Hidden at the start, so the goal cannot be touched before the line is brought up. The
    // references handed out below stay valid for an inactive object.
    finishLine->SetActive(false);
    gc->TrFinishLine = finishLine;
    gc->TrFinishMovePos = finishPoint;
    snake->TrFinishMovePos = finishPoint;
    out.finishLine = finishLine;
    // Hangs under the root beside the finish line and is not switched off with it. It has no
    // picture, being just a tagged trigger area that the controller holds.
    GameObject* deleteObj = scene.CreateGameObject("DeleteObj", root);
    deleteObj->SetTag(std::string(tags::DeleteObj));
    auto* deleteBox = deleteObj->AddComponent<BoxCollider2D>();
    deleteBox->SetSize(scene::kDeleteObjSize);
    deleteBox->SetIsTrigger(true);
    gc->TrDeleteObj = deleteObj;
    out.deleteObj = deleteObj;
}

void Assembly::BuildLayers() {
    GameObject* canvasObject = scene.CreateGameObject("Canvas", root);
    RectTransform::Ensure(*canvasObject);
    canvasObject->AddComponent<Canvas>();
    canvas = &canvasObject->transform();

    // The lobby is the one layer that starts shown. The others are built in full and hidden, so
    // the controller can switch between screens without making objects. The local handles are kept
    // because the following steps fill these four layers.
    menu = Layer(scene, "MENU_CG", canvas, true);
    game = Layer(scene, "GAME_CG", canvas, false);
    over = Layer(scene, "GAMEOVER_CG", canvas, false);
    clear = Layer(scene, "GAMECLEAR_CG", canvas, false);
    gc->MENU_CG = menu;
    gc->GAME_CG = game;
    gc->GAMEOVER_CG = over;
    gc->GAMECLEAR_CG = clear;
    // These two layers go to the controller alone, since no step of Assembly adds anything to
    // them.
    gc->SKIN_SHOP_CG = Layer(scene, "SKIN_SHOP_CG", canvas, false);
    gc->LUCKY_WHEEL_CG = Layer(scene, "LUCKY_WHEEL_CG", canvas, false);
}

void Assembly::BuildLobbyLayer() {
    menuT = &menu->transform();
    // The readouts stack high above the snake, whose head waits about a fifth of the way up in the
    // lobby; the play button sits under the head.
    gc->LevelText = UiText(scene, "LevelText", menuT, {0.5f, 0.835f}, {600, 90}, {}, 64, "Lv. 1");
    gc->MenuScoreText = UiText(scene, "MenuScoreText", menuT, {0.5f, 0.79f}, {400, 70}, {}, 56);
    gc->BestScoreText = UiText(scene, "BestScoreText", menuT, {0.5f, 0.75f}, {700, 70}, {}, 44);
    // The chapter's ten stage marks under the stage number.
    GameObject* levelBar = UiNode(scene, "LevelBarGroups", menuT, {0.5f, 0.88f}, {0.5f, 0.88f}, {700, 50});
    // Set before the loop, which gives each mark its first picture from entry 1.
    gc->SpriteBars[0] = "ui_mark_done";
    gc->SpriteBars[1] = "ui_mark_todo";
    for (int i = 0; i < LevelDesign::kStagesPerChapter; ++i) {
        // The marks are 50 wide and 70 apart: mark 0 sits at -315 and mark 9 at -315 + 630 = 315,
        // so ten of them are centred, with gaps of 20. Another number of stages needs a new
        // starting offset to stay centred.
        GameObject* mark = UiNode(scene, "Mark" + std::to_string(i), &levelBar->transform(), {0.5f, 0.5f},
                                  {0.5f, 0.5f}, {50, 50}, {-315.0f + 70.0f * static_cast<float>(i), 0.0f});
        Image* markImage = mark->AddComponent<Image>();
        markImage->sprite = gc->SpriteBars[1];
        markImage->raycastTarget = false;
    }
    gc->LevelBarGroups = levelBar;
    goldText = UiText(scene, "GoldMoneyText", menuT, {0.8f, 0.95f}, {360, 70}, {}, 48, "0");
    Button* play =
        UiButton(scene, "PlayButton", menuT, {0.5f, 0.1f}, {520, 170}, {}, "PLAY", "ui_button_play");
    Localized(ButtonLabel(play), "btn_play");
    // Play starts shut, and nothing in these steps opens it. The controller gets the button as
    // StartButton, which is the handle for unlocking it.
    play->interactable = false;
    // The controller pointer is copied into the callback. Capturing this instead would leave the
    // button with a pointer to the Assembly, which is gone once BuildGameScene returns. The other
    // button callbacks in these steps follow the same rule.
    play->onClick.AddListener([gc = gc] { gc->BtnToPlay(); });
    gc->StartButton = play;
}

void Assembly::BuildPlayLayer() {
    Transform* gameT = &game->transform();
    // The readouts share one thin band at the top (stage, progress, next stage, score), light enough
    // that a row coming in under it shows through; on a taller screen the band sits in the bar above
    // the course.
    Image* hudStrip = UiNode(scene, "HudStrip", gameT, {0.0f, 0.94f}, {1.0f, 1.0f})->AddComponent<Image>();
    hudStrip->sprite = "ui_white";
    hudStrip->color = Color::Hex(0x2E2446, 0.35f);
    // The images of this layer let presses pass, so a finger on the score band still reaches what
    // lies under it.
    hudStrip->raycastTarget = false;
    Image* barBack = UiNode(scene, "ProgressBarBack", gameT, {0.09f, 0.97f}, {0.4f, 0.97f}, {0, 40})
                         ->AddComponent<Image>();
    barBack->sprite = "ui_bar_back";
    barBack->raycastTarget = false;
    gc->ScoreText = UiText(scene, "ScoreText", gameT, {0.91f, 0.97f}, {180, 90}, {}, 64, "0");
    // Has the same anchors as the back, but is 12 units smaller both ways (-12 against 0 and 28
    // against 40), which leaves a rim of the back showing around it. The fill amount below sets
    // how much of it is drawn, starting from nothing.
    GameObject* bar = UiNode(scene, "ProgressBar", gameT, {0.09f, 0.97f}, {0.4f, 0.97f}, {-12, 28});
    Image* barFill = bar->AddComponent<Image>();
    barFill->sprite = "ui_bar_fill";
    barFill->type = Image::Type::Filled;
    barFill->SetFillAmount(0.0f);
    barFill->raycastTarget = false;
    gc->ImageGuageBar = barFill;
    gc->TextStage[0] = UiText(scene, "StageFrom", gameT, {0.055f, 0.97f}, {100, 60}, {}, 40, "1");
    gc->TextStage[1] = UiText(scene, "StageTo", gameT, {0.445f, 0.97f}, {100, 60}, {}, 40, "2");
}

void Assembly::BuildGameOverPopUp() {
    Transform* overT = &over->transform();
    // A dim cover keeps the title and the buttons readable over the blocks, and the title sits below
    // the height where the snake's parts label stops.
    Image* overDim = Stretch(scene, "Dim", overT)->AddComponent<Image>();
    overDim->sprite = "ui_dim";
    overDim->raycastTarget = false;
    // The title's height is tied to PlayFeedback, which adds the best score at 0.68, the score at
    // 0.74 and a panel behind them at 0.71 on this same layer. Moving the title up from 0.6 would
    // bring it into those figures.
    Localized(UiText(scene, "GameOverTitle", overT, {0.5f, 0.6f}, {800, 140}, {}, 96, "GAME OVER"),
              "gameover_title");
    Button* revive =
        UiButton(scene, "ReviveButton", overT, {0.5f, 0.45f}, {520, 150}, {}, "REVIVE", "ui_button_ad");
    Localized(ButtonLabel(revive), "btn_revive_ad");
    // This step sets no click action on either revive button. They are handed to their owners
    // instead, and the snake gets the same revive object as ReviveOffer. The retry button below is
    // the one connected here.
    gc->ReviveButton = revive;
    snake->ReviveOffer = revive->gameObject();
    gold = UiButton(scene, "GoldButton", overT, {0.5f, 0.35f}, {520, 150}, {}, "REVIVE", "ui_button_gold");
    Localized(ButtonLabel(gold), "btn_revive_gold");
    gc->GoldButton = gold;
    Button* restart =
        UiButton(scene, "RestartButton", overT, {0.5f, 0.2f}, {520, 150}, {}, "RETRY", "ui_button");
    Localized(ButtonLabel(restart), "btn_retry");
    restart->onClick.AddListener([gc = gc] { gc->SetReStart(); });
}

void Assembly::BuildClearPopUp() {
    Transform* clearT = &clear->transform();
    Image* clearDim = Stretch(scene, "Dim", clearT)->AddComponent<Image>();
    clearDim->sprite = "ui_dim";
    clearDim->raycastTarget = false;
    GameObject* clearContent = UiNode(scene, "TrGAMECLEAR", clearT, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 1500});
    Transform* clearBox = &clearContent->transform();
    clearContent->AddComponent<Image>()->sprite = "ui_panel";
    Localized(UiText(scene, "ClearTitle", clearBox, {0.5f, 0.9f}, {800, 140}, {}, 96, "CLEAR!"),
              "clear_title");
    clearStage = UiText(scene, "ClearStage", clearBox, {0.5f, 0.82f}, {600, 70}, {}, 52, "Lv. 1");
    clearTail = UiNode(scene, "ImageClearTail", clearBox, {0.5f, 0.71f}, {0.5f, 0.71f}, {170, 170})
                    ->AddComponent<Image>();
    clearTail->sprite = "tail_00";
    clearTail->raycastTarget = false;
    // Tally lines: what was counted on the left, the gold it paid on the right.
    auto tally = [&](const std::string& name, float y, const char* key, const char* caption, Ref<Text>* count,
                     Ref<Text>& paidText) {
        // Makes one line at height y and stores its texts straight in the controller's references:
        // Tail makes TailLabel, TailCount and TailGold. A null count leaves out the middle text
        // and sets the amount in size 60 instead of 48.
        Localized(UiText(scene, name + "Label", clearBox, {0.3f, y}, {380, 70}, {}, 44, caption), key);
        if (count) {
            *count = UiText(scene, name + "Count", clearBox, {0.58f, y}, {160, 70}, {}, 44, "x0");
        }
        paidText = UiText(scene, name + "Gold", clearBox, {0.8f, y}, {220, 70}, {}, count ? 48 : 60, "+0");
    };
    tally("Tail", 0.6f, "clear_tail", "TAIL BONUS", &gc->ScoreNumberText01, gc->ScoreText01);
    tally("Star", 0.53f, "clear_star", "STAR BONUS", &gc->ScoreNumberText02, gc->ScoreText02);
    // The total has no count of its own, so it passes null and gets the larger figure.
    tally("Sum", 0.45f, "clear_total", "GOLD EARNED", nullptr, gc->SocreSumText);

    // This group and TrClearFailed below cover the same lower 40 percent of the box. They are
    // alternatives, so whoever shows one has to hide the other; the buttons start active and the
    // failure group starts hidden.
    GameObject* clearButtons = UiNode(scene, "TrClearButtons", clearBox, {0.0f, 0.0f}, {1.0f, 0.4f});
    Transform* clearButtonsT = &clearButtons->transform();
    Button* next = UiButton(scene, "NextButton", clearButtonsT, {0.5f, 0.78f}, {560, 150}, {}, "NEXT STAGE",
                            "ui_button_play");
    Localized(ButtonLabel(next), "btn_next");
    next->onClick.AddListener([gc = gc] { gc->PrepareSetGame(); });
    Button* twice = UiButton(scene, "DoubleButton", clearButtonsT, {0.5f, 0.5f}, {560, 150}, {},
                             "DOUBLE (AD)", "ui_button_ad");
    Localized(ButtonLabel(twice), "btn_double");
    gc->AdButton = twice;
    // Hangs on the button, so it moves and hides with it. An anchor of 1.1 on a button 560 wide
    // puts its middle at 616, which is 56 past the right edge.
    gc->AdMoneyText =
        UiText(scene, "AdMoneyText", &twice->transform(), {1.1f, 0.5f}, {200, 70}, {}, 44, "+0");
    Button* toLobby = UiButton(scene, "ClearLobbyButton", clearButtonsT, {0.5f, 0.22f}, {560, 150}, {},
                               "LOBBY", "ui_button");
    Localized(ButtonLabel(toLobby), "btn_lobby");
    toLobby->onClick.AddListener([gc = gc] { gc->BtnToClearToLobby(); });
    gc->TrClearButtons = clearButtons;

    // After a game log the server did not take: why, a retry and the way back to the lobby.
    GameObject* clearFailed = UiNode(scene, "TrClearFailed", clearBox, {0.0f, 0.0f}, {1.0f, 0.4f});
    Transform* clearFailedT = &clearFailed->transform();
    Localized(UiText(scene, "ClearFailedText", clearFailedT, {0.5f, 0.8f}, {820, 160}, {}, 40,
                     "The clear could not be saved.\nRetry or return to the lobby."),
              "clear_save_failed");
    Button* retrySave = UiButton(scene, "RetrySaveButton", clearFailedT, {0.5f, 0.5f}, {560, 150}, {},
                                 "RETRY", "ui_button_play");
    Localized(ButtonLabel(retrySave), "btn_retry_save");
    retrySave->onClick.AddListener([gc = gc] { gc->BtnToRetryGameLog(); });
    Button* failedLobby = UiButton(scene, "FailedLobbyButton", clearFailedT, {0.5f, 0.22f}, {560, 150}, {},
                                   "LOBBY", "ui_button");
    Localized(ButtonLabel(failedLobby), "btn_lobby");
    failedLobby->onClick.AddListener([gc = gc] { gc->BtnToClearToLobby(); });
    clearFailed->SetActive(false);
    gc->TrClearFailed = clearFailed;
    // The content has its own switch besides the layer's CanvasGroup. Showing the pop-up takes
    // both: the layer made visible and this object made active.
    clearContent->SetActive(false);
    gc->TrGAMECLEAR = clearContent;
}

void Assembly::BuildLoading() {
    // Both loading covers hang on the canvas itself and not on a layer, so switching between the
    // lobby and play does not hide them. They have different owners: this one goes to the
    // UIManager in a later step, the other to the controller right here.
    loading = Stretch(scene, "TrGameLoading", canvas);
    loading->AddComponent<Image>()->sprite = "ui_loading";
    loading->SetActive(false);

    // The loading indicator: a dim cover that takes every press while a request the lobby waits on
    // is out, with the spinner in the middle.
    GameObject* lobbyLoading = Stretch(scene, "GameObject_Loading", canvas);
    lobbyLoading->AddComponent<Image>()->sprite = "ui_dim";
    GameObject* spinner =
        UiNode(scene, "Spinner", &lobbyLoading->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {220, 220});
    spinner->AddComponent<Image>()->sprite = "ui_loading";
    lobbyLoading->SetActive(false);
    gc->GameObject_Loading = lobbyLoading;
}

void Assembly::BuildLobbyPopUps() {
    // The quit confirmation sits on the lobby layer, so it never shows or takes presses over play.
    // A dim cover under it keeps the lobby from taking presses while it asks.
    GameObject* exitMenu = nullptr;
    // exitMenu receives the cover, and that is what is switched off below and given to the
    // controller. Hiding the panel alone would leave the dim cover taking the lobby's presses.
    Transform* exitPanelT = DimmedPanel(scene, "TrExitMenu", "ExitPanel", menuT, {860, 620}, exitMenu);
    Localized(UiText(scene, "ExitText", exitPanelT, {0.5f, 0.72f}, {780, 200}, {}, 52, "Quit the game?"),
              "exit_message");
    Button* exitConfirm = UiButton(scene, "ExitConfirmButton", exitPanelT, {0.27f, 0.24f}, {360, 150}, {},
                                   "QUIT", "ui_button_ad");
    Localized(ButtonLabel(exitConfirm), "btn_exit_confirm");
    exitConfirm->onClick.AddListener([gc = gc] { gc->BtnToGameExit(); });
    Button* exitCancel = UiButton(scene, "ExitCancelButton", exitPanelT, {0.73f, 0.24f}, {360, 150}, {},
                                  "CANCEL", "ui_button");
    Localized(ButtonLabel(exitCancel), "btn_exit_cancel");
    exitCancel->onClick.AddListener([gc = gc] { gc->SetExitMenu(false); });
    exitMenu->SetActive(false);
    gc->TrExitMenu = exitMenu;

    // The server-check pop-up: the server refused the start-up or is under maintenance. Play stays
    // shut until the retry has read the account.
    serverPopUp = nullptr;
    Transform* serverPanel =
        DimmedPanel(scene, "TrServerPopUp", "ServerPanel", menuT, {900, 680}, serverPopUp);
    // Localized returns the text it was given, with or without a table, so the handle is set in
    // both cases. The UIManager can then put another message in it.
    serverText = Localized(UiText(scene, "ServerPopupText", serverPanel, {0.5f, 0.68f}, {820, 300}, {}, 42,
                                  "The game server is not available right now.\nPlease try again."),
                           "server_check_message");
    serverRetry = UiButton(scene, "ServerRetryButton", serverPanel, {0.5f, 0.22f}, {480, 150}, {}, "RETRY",
                           "ui_button_play");
    Localized(ButtonLabel(serverRetry), "btn_server_retry");
    serverPopUp->SetActive(false);

    // A template like the blocks and body parts: it is not placed on the canvas, and the
    // controller gets it as the pattern for the floating scores.
    GameObject* scoreTemplate = scene.CreateTemplate("ScoreText");
    RectTransform::Ensure(*scoreTemplate)->SetSizeDelta({200, 80});
    Text* scoreTemplateText = scoreTemplate->AddComponent<Text>();
    scoreTemplateText->fontSize = 52;
    scoreTemplateText->outlineWidth = 3.0f;
    gc->ScoreTextObj = scoreTemplate;
}

void Assembly::BuildLobbyManagers() {
    GameObject* uiObject = scene.CreateGameObject("UIManager", root);
    ui = uiObject->AddComponent<UIManager>();
    ui->TrGameLoading = loading;
    ui->GoldMoneyText.push_back(goldText);
    ui->ReviveCostText = UiText(scene, "ReviveCostText", &gold->transform(), {0.5f, 0.1f}, {300, 50}, {}, 36);
    // The coin shares the price text's anchor and sits 62 to its left. Being 40 wide, it ends 42
    // left of the anchor, so a much longer price would need it moved further out.
    Image* priceCoin = UiNode(scene, "ReviveCostCoin", &gold->transform(), {0.5f, 0.1f}, {0.5f, 0.1f},
                              {40, 40}, {-62.0f, 0.0f})
                           ->AddComponent<Image>();
    priceCoin->sprite = "coin";
    priceCoin->raycastTarget = false;
    ui->Colors = {{"price", Color::Hex(0xFFFFFF)},       {"amount", Color::Hex(0xFFFFFF)},
                  {"price_low", Color::Hex(0xFF5A5A)},   {"amount_low", Color::Hex(0xFF5A5A)},
                  {"score_plus", Color::Hex(0xFFE45C)},  {"score_minus", Color::Hex(0xFF6B6B)},
                  {"score_castle", Color::Hex(0x7CF29A)}};
    // Runs over the same skin numbers as the snake's head pictures in BuildSnake and uses frame 0
    // as the picture in the list, so a new skin appears in both through kSkinCount.
    for (int skin = scene::kFirstSkin; skin < scene::kFirstSkin + scene::kSkinCount; ++skin) {
        ui->SkinList.push_back({skin, "head_" + std::to_string(skin) + "_0"});
    }
    ui->GoldButton = gold;
    out.ui = ui;
    ui->ClearStageText = clearStage;
    ui->ImageClearTail = clearTail;
    ui->TrServerPopUp = serverPopUp;
    ui->ServerPopupText = serverText;
    serverRetry->onClick.AddListener([ui = ui] { ui->BtnToServerRetry(); });

    GameObject* toastObject = scene.CreateGameObject("ToastManager", root);
    ToastManager* toasts = toastObject->AddComponent<ToastManager>();
    GameObject* toastPanel = UiNode(scene, "Toast", canvas, {0.5f, 0.6f}, {0.5f, 0.6f}, {900, 140});
    toastPanel->AddComponent<Image>()->sprite = "ui_toast";
    toasts->ToastText =
        UiText(scene, "ToastText", &toastPanel->transform(), {0.5f, 0.5f}, {860, 120}, {}, 40);
    toastPanel->SetActive(false);
    toasts->TrToast = toastPanel;
    out.toasts = toasts;
    // Comes last in this step because it is given the UIManager and the snake by reference: both
    // must exist, and the fields set above are already filled.
    out.rewards = BuildRewardEffects(scene, *canvas, *root, *ui, *snake);
}

// The reply targets are made with or without a server. Without one, this step leaves the api and
// link handles alone and sets neither request callback, so the UIManager has to cope with empty
// ones.
void Assembly::BuildServerLink(const GameSceneDef& def) {
    // What replies reach: the managers above.
    out.targets = scene.CreateGameObject("LinkTargets", root)->AddComponent<SceneLinkTargets>();
    if (def.connectToServer) {
        out.api = scene.CreateGameObject("APIManager", root)->AddComponent<APIManager>();
        out.api->SetTargets(out.targets);
        out.link = scene.CreateGameObject("ServerLink", root)->AddComponent<ServerLink>();
        // The callbacks look up the current APIManager at the time of the press and do not hold on
        // to the one made above. If there is none by then, a start-up retry does nothing, while
        // using an item logs an error.
        ui->startupRetryRequest = [] {
            if (APIManager* api = APIManager::Instance()) {
                api->RetryStartup();
            }
        };
        ui->useItemRequest = [](int itemIndex) {
            if (APIManager* api = APIManager::Instance()) {
                api->APICalls_UseItem(itemIndex);
            } else {
                Log::Error("UIManager: null APIManager!!");
            }
        };
    }
}

} // namespace

// Returns handles to the main objects; the objects themselves stay in the scene, so the handles
// are of use as long as the scene keeps them. By the time it returns the tree is active and its
// components have been woken.
GameScene BuildGameScene(Scene& scene, const GameSceneDef& def) {
    GameScene out;

    // Managers are assembled inactive and woken together, as a loaded scene would be.
    GameObject* managers = scene.CreateGameObject("Managers");
    // Switched off before anything is hung under it. A component added below an inactive root does
    // not wake yet, so its fields can be set after AddComponent in whatever order suits the step.
    // Under an active root it could wake with empty references.
    managers->SetActive(false);
    Transform* root = &managers->transform();

    GameObject* controllerObject = scene.CreateGameObject("GameController", root);
    GameController* gc = controllerObject->AddComponent<GameController>();
    gc->IsShotDistance = scene::kIsShotDistance;
    gc->ScoreSize = scene::kScoreSize;
    gc->ScoreTime = scene::kScoreTime;
    out.controller = gc;
    Assembly a{scene, root, out, gc};

    // The order follows the handles. The snake is wired into the camera and the background, the
    // spawners and the goal need the snake, and the layers come before the steps that fill them.
    // The lobby layer precedes its pop-ups, the gold button and the clear texts precede the lobby
    // managers, and the UIManager precedes the server link, which sets callbacks on it.
    a.BuildManagers(def);
    a.BuildCamera();
    a.BuildBackground();
    a.BuildSnake();
    a.BuildSpawners();
    a.BuildGoal();
    a.BuildLayers();
    a.BuildLobbyLayer();
    a.BuildPlayLayer();
    a.BuildGameOverPopUp();
    a.BuildClearPopUp();
    a.BuildLoading();
    a.BuildLobbyPopUps();
    a.BuildLobbyManagers();
    a.BuildServerLink(def);
    // Takes the GameScene as the steps above left it, so it has to stay behind them.
    BuildRewardedAds(scene, out, root);
    managers->AddComponent<PreferenceAutoSave>();

    // Bursts, squashes, flashes, shake, the ready beat and the pop-ups' arrival; every button clicks.
    PlayFeedback* feedback = scene.CreateGameObject("Feedback", root)->AddComponent<PlayFeedback>();
    // These references must be set before the root is activated, because PlayFeedback builds its
    // texts in Awake from the controller's layers. The colour function may be empty; the letterbox
    // bars then keep the camera's colour.
    feedback->controller = gc;
    feedback->snake = a.snake;
    feedback->camera = out.camera;
    feedback->barColourOfChapter = def.barColourOfChapter;
    out.feedback = feedback;
    // The handler belongs to the scene's UI system and not to the managers, so it captures nothing
    // and asks for the SoundManager at each press. Without one the press is silent. One handler
    // here serves the buttons of all layers, so they need no sound of their own.
    scene.GetSystem<UISystem>().onAnyPress = [] {
        if (SoundManager* sound = SoundManager::Instance()) {
            sound->Play("click", "MainGame");
        }
    };

    // Wakes the tree in one go, now that the references between the managers are in place.
    // Anything that must be ready when a component wakes belongs above this line.
    managers->SetActive(true);
    return out;
}

} // namespace tv
