#pragma once
// Physics layers the game's objects live on.
#include <cstdint>

namespace riverpop::Layers {

constexpr int Destroying = 0;  // a bubble being destroyed
constexpr int Border = 8;      // side walls and other borders
constexpr int Ball = 9;        // bubbles settled on the board
constexpr int Mesh = 10;       // grid cells
constexpr int Top = 11;        // the top border of the board
constexpr int Pot = 12;        // the pots at the bottom
constexpr int Falling = 13;    // falling bubbles
constexpr int Crossing = 14;   // objects that destroy a settled bubble overlapping them
constexpr int Spider = 15;     // spiders, which falling bubbles bounce off
constexpr int Visitor = 16;    // butterflies and pickups, caught by a bubble in flight
constexpr int NewBall = 17;    // a bubble made for the catapult, until it settles
constexpr int Ui = 5;

constexpr uint32_t bit(int layer) { return 1u << static_cast<unsigned>(layer); }

}  // namespace riverpop::Layers
