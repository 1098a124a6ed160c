// The tags the game gives its objects. Contact rules, pools and the clean-up compare against these
// and nothing else, so a tag is spelled in one place.
#pragma once

#include <string_view>

namespace tv::tags {

// Numbered blocks of a row, and the single blocks spawned between rows.
inline constexpr std::string_view Box = "Box";
inline constexpr std::string_view SimpleBox = "SimpleBox";
// The bars hanging between blocks, the barriers, rocks and side-wall segments.
inline constexpr std::string_view Bar = "Bar";
inline constexpr std::string_view Barrier = "Barrier";
inline constexpr std::string_view Rock = "Rock";
inline constexpr std::string_view Wall = "Wall";
// Pick-ups.
inline constexpr std::string_view Food = "Food";
inline constexpr std::string_view Star = "Star";
inline constexpr std::string_view GodMode = "GodMode";
inline constexpr std::string_view Fire = "Fire";
inline constexpr std::string_view Booster = "Booster";
// A fire ball shot by the snake.
inline constexpr std::string_view FireBall = "FireBall";
// The goal line, and the trigger before it that clears the course beyond the goal.
inline constexpr std::string_view GoalLine = "GoalLine";
inline constexpr std::string_view DeleteObj = "DeleteObj";
// A body part of the snake, its head's check box, and the object that holds the snake.
inline constexpr std::string_view Snake = "Snake";
inline constexpr std::string_view CheckBox = "CheckBox";
inline constexpr std::string_view SnakeManager = "SnakeManager";
inline constexpr std::string_view MainCamera = "MainCamera";
inline constexpr std::string_view Untagged = "Untagged";

} // namespace tv::tags
