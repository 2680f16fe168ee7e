#pragma once

// Authoring kit: the transport lamps the host reports (the transport suite's seven state
// setters, one each), in the suite's order. Header-only.

namespace mirvasdk::kit {

enum class TransportLamp { Stop, Play, Record, Rewind, Forward, Cycle, Pause, Count };

} // namespace mirvasdk::kit
