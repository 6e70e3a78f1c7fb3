#pragma once
// Starts the game's services when the gameplay scene starts: completions of background work are delivered
// in the frame, high scores report to the games service, the games service is activated, and the remote
// configuration is fetched once. Signing in is the games-service front's job (it shows the sign-in state).
namespace ovalon {

class ServiceStartup {
 public:
  // Safe to call more than once; only the first call fetches.
  static void Start();
};

}  // namespace ovalon
