/*
 * Sets up frame delivery and score reports first, then activates the games service and starts the
 * remote handler.
 */
#include "game/data/ServiceStartup.h"

#include "game/data/GamesServiceReports.h"
#include "game/data/RemoteHandler.h"
#include "game/services/GamesService.h"
#include "game/services/MainThreadQueue.h"

namespace ovalon {

void ServiceStartup::Start() {
  MainThreadQueue::DrainEachFrame();
  GamesServiceReports::Install();
  GamesService::Get().Activate();
  RemoteHandler::Start();
}

}  // namespace ovalon
