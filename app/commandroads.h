#pragma once
// Which commands have their whole road today: the executor or builder that
// the dispatch or the completion calls, the option box where the command's
// start names one, and point entry where the command wants points. A
// command without it is blocked: its menu items and buttons are greyed, the
// main frame drops it, an automation call gets the busy status.

#include <cstdint>

bool HasCommandRoad(std::uint16_t commandId);

// Registers the pieces the roads take that live above the engine: the
// drawing commands' builders, which the completion calls by id, and the
// option boxes the commands open. The start-up calls it; so does every test
// that runs commands on a real frame, which would otherwise find the
// commands without them blocked.
void RegisterCommandRoads();
