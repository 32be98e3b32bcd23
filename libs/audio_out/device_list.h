// The output devices a user can choose from, with the ids SetChosenDevice
// takes (output.h): the sound server's sinks, and ALSA's "default" and each
// card's hw and plughw devices.
#pragma once

#include <string>
#include <vector>

namespace quorvex::audio {

struct DeviceEntry {
    std::string id;           // "pulse:<sink name>", "alsa:<device>"
    std::string description;  // the sink's description; for ALSA the card's and device's names
};

// The sinks of the sound server, in the server's order. Empty when no server
// answers within timeoutMs (never starts one, never waits longer).
std::vector<DeviceEntry> ListPulseSinks(int timeoutMs);

// "alsa:default", then per card and playback device "alsa:hw:CARD=<id>,DEV=<n>"
// and "alsa:plughw:CARD=<id>,DEV=<n>" (by the card's id, which stays when the
// cards are numbered otherwise at the next boot).
std::vector<DeviceEntry> ListAlsaDevices();

}  // namespace quorvex::audio
