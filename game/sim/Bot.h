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
//   expert    reads the track ahead as a player sees it (racers ahead and alongside and where they are
//             heading, coins, boxes, crates, oil, the walls, where its own car points) and picks the lane
//             that keeps clear of danger and runs through the pickups (a turbo only on the paved tracks),
//             held with the one finger as the lane bot holds its lane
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

  // Everything on the road ahead within kSightRange metres (and what runs alongside, up to kSightBehind
  // metres behind), in the order found (at most kMaxThings).
  // Turbo: a powerup box that shows the turbo (a box that shows nothing is a Box).
  enum class Kind : uint8_t { Racer, Coin, Box, Crate, Oil, Turbo };
  struct Thing {
    Kind kind = Kind::Racer;
    float distance = 0;  // metres ahead along the track (negative: alongside, a little behind)
    float width = 0.5f;  // its width fraction on the track (below 0: on the apron or in the pit lane)
    float closing = 0;   // m/s at which the car comes nearer to it along the track (negative: it pulls away)
    float widthRate = 0; // how fast it moves across the track, width fraction per second (outwards positive)
  };
  static constexpr float kSightRange = 120.0f;
  static constexpr float kSightBehind = 8.0f;
  static constexpr int kMaxThings = 64;
  int thingCount = 0;
  Thing things[kMaxThings];
  float speed = 0;        // the car's speed, m/s
  float trackWidth = 18;  // metres between the inner edge and the outer wall
  bool dirt = false;      // the dirt track (Dustara)
  float heading = 0;      // where the car points against the track's direction, radians (outwards positive)
};

class Bot {
 public:
  virtual ~Bot() = default;
  // True: the finger is down for the next frame.
  virtual bool Press(const BotView& view) = 0;
  // The bot's name as given on the command line.
  virtual std::string name() const = 0;
  // Whether it needs the whole road ahead in its view (BotView::things), which costs a look at every racer
  // and pickup each frame.
  virtual bool readsTheRoadAhead() const { return false; }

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

// Plans a lane every frame: for each candidate lane it weighs where the car could be (the finger moves it
// across the track only so fast, and turns it in sooner than the bend carries it out) against where each
// thing will be while the two overlap along the track, avoiding racers and oil, running through coins,
// boxes and crates, keeping off the walls and not changing its mind without reason; then it holds that lane
// as the lane bot does, letting go whenever the car already points far in.
class ExpertBot : public Bot {
 public:
  // How fast the finger can move the car across the track, width fraction per second.
  static constexpr float kAcross = 0.3f;
  // The across speed it asks for per width fraction still to go (1/s), and how much of a new reading of
  // the car's across speed it takes each frame.
  static constexpr float kCloseRate = 1.0f;
  static constexpr float kRateSmoothing = 0.3f;
  // Seconds ahead at which it judges the across speed (the car's heading follows the finger late).
  static constexpr float kLead = 0.25f;
  // Pointing further in than this (radians), the finger comes up whatever the car does across the track: on
  // a loose surface the car slides on outwards while it turns, and then runs the way it points.
  static constexpr float kMostInwards = 0.35f;
  bool Press(const BotView& view) override;
  std::string name() const override { return "expert"; }
  bool readsTheRoadAhead() const override { return true; }
  // The lane it aims for from this view (its last aim counts against changing its mind).
  float PlanWidth(const BotView& view) const;

 private:
  float m_aim = 0.5f;
  float m_rate = 0, m_rateChange = 0;
  float m_lastWidth = 0.5f;
  double m_lastTime = -1;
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
