// The values the scene gives the game logic: one place, each with the reason for its value.
#pragma once

#include "field/LevelDesign.h"
#include "platform/core/Math.h"

namespace tv::scene {

// Play view: half-height 5 on a 9:16 screen shows 5.625 x 10 world units.
inline constexpr float kOrthographicSize = 5.0f;
// The camera starts 4 units above the head's spawn point, 10 units in front of the course. The follow
// rule aims 1.25 below the head plus this start, and the camera trails a climbing head by about 1.2
// units at the first chapters' speed, so the head climbs about a third of the view from the bottom:
// the rows ahead are on screen for about two seconds before the head meets them.
inline constexpr Vector3 kCameraStart{0.0f, 4.0f, -10.0f};
// A calm night blue behind the course; the bars of a letterboxed screen stay black.
inline constexpr Color kCameraBackground = Color::Hex(0x1B2440);

// Body parts follow their predecessor sideways by 45 % of the gap each frame: a tail that snakes
// visibly behind a quick flick yet closes up within a handful of frames.
inline constexpr float kLerpTimeX = 0.45f;
// Upward follow per frame is (speed / 3) * 0.3: 0.36 at the first chapter's 3.6 and still below 1
// (no overshoot) at 9.4, the fastest speed with the score step and a power-up.
inline constexpr float kLerpTimeY = 0.3f;
// Head body: mass times drag is 1, so the 50-per-unit steering force moves the head about as far as
// the finger travelled; drag 10 bleeds off 95 % of the sideways speed in a third of a second, so
// the response is lively but comes to rest without drifting into the walls.
inline constexpr float kPartMass = 0.1f;
inline constexpr float kPartLinearDrag = 10.0f;
// The climb is by translation; gravity must not pull the snake down.
inline constexpr float kPartGravityScale = 0.0f;
// Parts never spin from a glancing contact; the finish walk clears this to turn the head.
inline constexpr bool kPartFreezeRotation = true;
// Round parts of 0.36 units drawn 0.2 apart overlap into one body; the contact circle is a little
// smaller than the picture so near misses feel fair.
inline constexpr float kPartSpriteSize = 0.36f;
inline constexpr float kPartRadius = 0.16f;
// The god-mode look-ahead box reaches 0.25 beyond the head's circle in the climbing direction.
inline constexpr Vector2 kCheckBoxSize{0.3f, 0.2f};
inline constexpr Vector2 kCheckBoxOffset{0.0f, 0.31f};
// Parts are drawn above the course (blocks use 5) and below the count label.
inline constexpr int kPartSortingOrder = 10;
// The parts-count label: 0.5 above the head, readable at the 1/30 scale the snake gives it.
inline constexpr float kPartsLabelFontSize = 9.0f;
// Parts the snake starts with before the player's head skin says otherwise.
inline constexpr int kInitialAmount = 4;

// The goal line spans the whole view; the finish walk ends 2.5 units beyond it, at the flag.
inline constexpr Vector2 kGoalLineSize{6.0f, 0.4f};
inline constexpr float kFinishMoveAbove = 2.5f;
inline constexpr Vector2 kDeleteObjSize{6.0f, 0.4f};
// Full-length courses; a short checking course is a developer switch only.
inline constexpr bool kIsShotDistance = false;
// Floating score texts keep the template's size and live one second.
inline constexpr float kScoreSize = 1.0f;
inline constexpr float kScoreTime = 1.0f;

// Pick-ups are drawn over the blocks and under the snake. Food is a tail part with its worth above
// it; stars read a little bigger; wave items are drawn at 1.5 and placed at scale 0.4 (0.6 on
// screen); boosters span most of a lane so they are hard to miss.
inline constexpr int kPickUpSortingOrder = 7;
inline constexpr float kFoodSize = 0.4f;
inline constexpr float kFoodTextSize = 0.3f;
inline constexpr float kFoodTextAbove = 0.34f;
inline constexpr float kStarSize = 0.5f;
inline constexpr float kWaveItemSize = 1.5f;
inline constexpr float kBoosterSize = 0.6f;
// Boosters appear this far ahead of the head, beyond the top of the view.
inline constexpr float kDistanceBooster = 10.0f;
// A fire ball is a little larger than a body part.
inline constexpr float kFireBallSize = 0.4f;
// One jump tick per frame: 50 frames up, half a second at the top, 50 frames down.
inline constexpr float kJumpTickTime = 0.0f;
// While the head stands on a wall the jump checks again every tenth of a second.
inline constexpr float kJumpCheckTime = 0.1f;

// Chapter 0, the first ten stages, has no column in the stage table: the gentlest values of all, so
// a new player clears it. Slower and shorter than chapter 1, with generous food and no barriers.
inline STAGE_UNIT ChapterZero() {
    STAGE_UNIT u;
    u.SnakeSpeed = 3.4f;
    u.Distance = 120.0f;
    u.BlockMinSpawnTime = 6.0f;
    u.BlockMaxSpawnTime = 9.0f;
    u.BarrierMinSpawnTime = 10.0f;
    u.BarrierMaxSpawnTime = 14.0f;
    u.RockMinSpawnTime = 13.0f;
    u.RockMaxSpawnTime = 17.0f;
    u.BlockMinSpawnDist = 15;
    u.FoodAppearanceFrequency = 65;
    u.FoodTimeBetweenFoodSpawn = 1.8f;
    u.FoodItemIncreaseTime = 0.05f;
    u.FoodLimitedTime = 3.5f;
    u.StarAppearanceFrequency = 30;
    u.StarTimeBetweenFoodSpawn = 6.0f;
    u.StarItemIncreaseTime = 0.5f;
    u.StarLimitedTime = 12.0f;
    u.GodAppearanceFrequency = 20;
    u.GodTimeBetweenFoodSpawn = 14.0f;
    u.LimitedGodItemCount = 3;
    u.GodItemIncreaseTime = 4.0f;
    u.FireAppearanceFrequency = 20;
    u.FireTimeBetweenFoodSpawn = 12.0f;
    u.LimitedFireItemCount = 3;
    u.FireItemIncreaseTime = 4.0f;
    u.BoosterMinSpawnDist = 60;
    u.BoosterPercent = 30;
    u.BoxPercent = 45;
    u.DefenceBarrier = false;
    u.BarBarrier = false;
    u.SpawnRock = false;
    u.StageIncreaseNum = 15.0f;
    u.barrierCreatePercent = 0.0f;
    u.moveObjMinSpeed = 0.4f;
    u.moveObjMaxSpeed = 0.8f;
    u.minSpawnWallLength = 2;
    u.maxSpawnWallLength = 4;
    u.minSpawnWallCount = 1;
    u.maxSpawnWallCount = 3;
    return u;
}

// Rows of numbered blocks: 4 blocks in 35 % of rows, 3 in 35 %, 2 in 30 %, so a gap is usually
// there to be found; one bar in three stays between blocks.
inline constexpr int kBarrierBox4Percent = 35;
inline constexpr int kBarrierBox3Percent = 35;
inline constexpr int kBarrierBox2Percent = 30;
inline constexpr int kBarPercent = 33;

// Chapters the scene sizes the stage table for: 0 from the scene, 1 to 20 from the asset.
inline constexpr int kChapterCount = 21;
// The scene's per-chapter copy: one entry per playable chapter.
inline constexpr int kStageInfoCount = 20;

// Blocks and obstacles. Rows and single blocks are placed this far (before the tall-screen third) plus
// two column units ahead of the head: 7.6 units, just beyond the top edge of a 9:16 view with the head
// a third of the way up, so a row scrolls in from the edge rather than appearing inside the view.
inline constexpr float kDistanceSnakeBarrier = 4.8f;
// A row block is 1.4 units square after the spawner's 0.4 size factor: four of them fill the 5.6-unit
// view with hair-line gaps, so a full row must be broken through.
inline constexpr float kBlockTemplateScale = 3.5f;
// Blocks, barriers and rocks draw below the snake (parts start at 10) and above the background.
inline constexpr int kBlockSortingOrder = 5;
// The number fills about half the block and keeps a dark outline on every colour of the range.
inline constexpr float kBlockTextSize = 0.42f;
inline constexpr float kBlockTextOutline = 0.05f;
inline constexpr Color kBlockTextOutlineColor = Color::Hex(0x2A1E3A);
// The block template's colour scale; each chapter's blocks are refitted on spawn by BlockRedLife.
inline constexpr int kMaxLifeForRed = 50;
// Block lives per chapter: chapter c draws from min 2 + c to max 10 + 2c. The first chapter's 1..10
// lets four starting parts break the weakest block of a row; the last chapter reaches 48.
inline constexpr int kBoxLifeMinBase = 2;
inline constexpr int kBoxLifeMaxBase = 10;
inline constexpr int kBoxLifeMaxStep = 2;
// A chapter's blocks turn fully red at the largest life it deals and yellow at half of it, so weak and
// strong read apart at a glance in every chapter: 1 to 10 in the first run from green to red.
inline constexpr int BlockRedLife(int chapter) {
    return kBoxLifeMaxBase + kBoxLifeMaxStep * chapter;
}
// A barrier is a 1.2 x 0.45 slab after the 0.4 size factor: narrower than a column, so it can be
// passed on either side.
inline constexpr float kBarrierTemplateScale = 3.0f;
inline constexpr Vector2 kBarrierSpriteSize{1.0f, 0.375f};
// A rock is a 0.9-unit boulder, about two and a half heads across.
inline constexpr float kRockSize = 0.9f;
// A wall segment before the spawner's 1.482 scale: one column wide and one wall step tall, so the
// segments of a wall join; the collider is a little narrower than the picture.
inline constexpr Vector2 kWallSize{0.9f, 0.68f};
inline constexpr Vector2 kWallColliderSize{0.78f, 0.68f};
// The glow over a lava segment's cracks, in the segment's own units.
inline constexpr Vector2 kLavaGlowSize{0.5f, 0.42f};
// A bar hangs from a block's right edge down 0.6 of the block: thin enough to slip past, solid enough
// to stop a sideways slide.
inline constexpr Vector2 kBarLocalSize{0.06f, 0.6f};
inline constexpr Vector2 kBarLocalPos{0.5f, -0.55f};

// ---- coin showers and gold readouts (canvas units of the 1080 x 1920 reference screen) ----
// A gold readout is a 300 x 84 pill with a 76-unit coin at its left; the sum sits right of the coin.
inline constexpr Vector2 kGoldPillSize{300.0f, 84.0f};
inline constexpr Vector2 kGoldIconSize{76.0f, 76.0f};
inline constexpr float kGoldTextOffset = 30.0f;
inline constexpr int kGoldFontSize = 50;
// The lobby's readout at the top right; the point below it is where a castle build's coins go.
inline constexpr Vector2 kLobbyGoldAnchor{0.8f, 0.95f};
inline constexpr Vector2 kLobbyGoldBelowAnchor{0.8f, 0.84f};
// In play and on the clear screen the readout sits in the HUD band, between the next stage's number
// and the score, at the same place on both layers, so clear coins land where the clear screen's
// counter is.
inline constexpr Vector2 kPlayGoldAnchor{0.66f, 0.97f};
// The clear pop-up's tail picture, relative to the screen's centre once the pop-up is fully in: the
// counted tail bursts into coins there and they fly to the counter, leaving the sum line in view.
inline constexpr Vector2 kClearCoinStart{0.0f, 315.0f};
// Coins are 84 units across and turn on their edge 12 times a second.
inline constexpr Vector2 kCoinSize{84.0f, 84.0f};
inline constexpr float kCoinSpinFps = 12.0f;
// A shower scatters up to 170 units (about two coins) before the flight, which takes 0.7 s.
inline constexpr float kCoinSpread = 170.0f;
inline constexpr float kCoinMoveTime = 0.7f;
inline constexpr Vector2 kCoinGlowSize{320.0f, 320.0f};
inline constexpr int kShowerCoins = 24;
inline constexpr int kClearShowerCoins = 18;
// The tail count flies one coin per counted part; twelve cover the fastest count (a part every 1/8 s
// with 0.6 s flights plus slack).
inline constexpr int kClearCountCoins = 12;
inline constexpr float kClearCountMoveTime = 0.6f;

} // namespace tv::scene
