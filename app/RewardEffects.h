// Builds the coin showers over the screen layers: the gold readouts they fly to, the coin template,
// the four emitters and the reward effector that picks them.
#pragma once

namespace tv {

class Scene;
class Transform;
class UIManager;
class SnakeMovement;
class RewardEffector;

// Adds the readouts to the lobby, the in-play HUD and the clear screen, and the effects as the last
// child of the canvas so coins fly over every layer. Call once the layers are built.
RewardEffector* BuildRewardEffects(Scene& scene, Transform& canvas, Transform& managers, UIManager& ui,
                                   SnakeMovement& snake);

} // namespace tv
