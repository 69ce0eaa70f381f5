// Standard MIDI files: recognising them, and checking that every chunk and
// every event is whole before a synthesizer is given the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lx {

// True when the bytes start like a standard MIDI file (or one wrapped in a
// RIFF "RMID" file).
bool LooksLikeMidi(std::span<const uint8_t> bytes);

// The standard MIDI file inside the bytes (a RIFF wrapper removed), or an
// empty span when the file is damaged: a chunk or event cut short, fewer
// tracks than the header names, an unknown status byte, a data byte with
// its top bit set.
std::span<const uint8_t> CheckMidiFile(std::span<const uint8_t> bytes);

}  // namespace lx
