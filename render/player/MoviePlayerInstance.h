#pragma once

#include "render/player/PlayerService.h"
#include "system/Service.h"

namespace Render {

// The mix-in through which windows and menus reach the player.
class MoviePlayerInstance {
 protected:
  MoviePlayerInstance() : playerService(*service_) {}
  MoviePlayerInstance(const MoviePlayerInstance&) : playerService(*service_) {}
  MoviePlayerInstance& operator=(const MoviePlayerInstance&) { return *this; }

 private:
  System::ServiceRef<PlayerService> service_;

 protected:
  PlayerService& playerService;
};

}  // namespace Render
