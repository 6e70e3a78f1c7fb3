#pragma once
// The drivers of headless runs. Before every frame a bot looks at the player's car as the last frame left
// it and answers whether the finger is down. Its answer reaches the game as an ordinary touch through the
// engine's input, so a bot drives through the same controller code as a player.
//
//   idle      never touches
//   hold      always holds
//   lane:W    holds while the car is further out than width fraction W (0 inner edge, 1 outer wall), judged
//             where the car is about to be (0.75 s ahead along its velocity); a racer close ahead in its
//             way moves the lane it aims for to the side of the racer with more room
//   random    holds and lets go for random spells (its own generator, seeded from the run's seed)
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ovalon {

// What a bot sees before a frame.
struct BotView {
  double time = 0;       // game seconds
  int frame = 0;         // frames run so far
  bool carActive = false;
  float width = 0.5f;    // the car's width fraction on the track (valid when carActive)
  // The width fraction where the car's velocity takes it in LaneBot::kLookAhead seconds.
  float widthAhead = 0.5f;
  // The nearest racer ahead on the track within kRacerRange metres (kOncomingRange in Mirrex, where the
  // racers come the other way), if any: its width fraction and its distance.
  static constexpr float kRacerRange = 45.0f;
  static constexpr float kOncomingRange = 110.0f;
  bool racerAhead = false;
  float racerWidth = 0.5f;
  float racerDistance = 0.0f;
};

class Bot {
 public:
  virtual ~Bot() = default;
  // True: the finger is down for the next frame.
  virtual bool Press(const BotView& view) = 0;
  // The bot's name as given on the command line.
  virtual std::string name() const = 0;

  // A bot from its command-line name, or null with a message in `error`.
  static std::unique_ptr<Bot> Create(std::string_view botName, uint64_t seed, std::string* error = nullptr);
  // One line per bot, for the usage text.
  static const char* Help();
};

class IdleBot : public Bot {
 public:
  bool Press(const BotView&) override { return false; }
  std::string name() const override { return "idle"; }
};

class HoldBot : public Bot {
 public:
  bool Press(const BotView&) override { return true; }
  std::string name() const override { return "hold"; }
};

// Judges the car's lane where it is about to be, a moment ahead along its velocity: a finger that waited
// for the car itself to cross the lane would turn it in too late and too long, and the car would weave
// ever wider across the track.
class LaneBot : public Bot {
 public:
  static constexpr float kLookAhead = 0.75f;
  // A racer nearer than this across the track (width fraction) is in the way; the bot then aims this far
  // to its side.
  static constexpr float kInTheWay = 0.3f;
  static constexpr float kPassBy = 0.32f;
  explicit LaneBot(float width) : m_width(width) {}
  bool Press(const BotView& view) override { return view.carActive && view.widthAhead > AimedWidth(view); }
  // The lane aimed for: its own, or beside a racer in the way.
  float AimedWidth(const BotView& view) const;
  std::string name() const override;
  float targetWidth() const { return m_width; }

 private:
  float m_width;
};

// Spells of 0.05 to 1.2 s, pressed or released, drawn from a small generator of its own so that the
// game's random draws are the same whether a run is driven by this bot or replayed from its recording.
class RandomBot : public Bot {
 public:
  explicit RandomBot(uint64_t seed);
  bool Press(const BotView& view) override;
  std::string name() const override { return "random"; }

 private:
  double Uniform();  // [0, 1)
  uint64_t m_state;
  bool m_pressed = false;
  double m_until = -1;
};

}  // namespace ovalon
