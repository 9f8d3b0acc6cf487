// Beam geometry of an angle probe: times along the beam to depths.
// Times in 0.1 us, prism delay in 0.01 us, angles in half-degrees,
// depths in 0.1 mm.
#pragma once

#include <cstdint>

constexpr int SinTableSize = 181;
// round(40000 * sin(i * 0.5 deg)), i = 0..180; entry 180 - i is the cosine.
extern const uint16_t SinTable[SinTableSize];

// The three probe fields the beam functions read.
struct BeamProbe {
    uint8_t ProbeAngle = 0;   // half-degrees
    uint16_t Velocity = 0;    // m/s
    uint16_t PrismDelay = 0;  // 0.01 us
};

// Velocity projected on the probe angle, m/s; each program keeps its own.
struct BeamComponents {
    uint32_t VelocitySin = 0;
    uint32_t VelocityCos = 0;
};

// Clamp: when `clamp` holds and ProbeAngle / 2 > 90 the probe's angle becomes
// 90 (45 deg). An angle that is still outside the table is looked up as 90.
void ComputeBeamComponents(BeamProbe& probe, bool clamp, BeamComponents& beam);

// Depth of a gate time less the prism delay; 0 when the time is inside the prism.
int32_t GateTimeToDepth(uint16_t time, const BeamProbe& probe, const BeamComponents& beam);

// Depth extent of a time interval; no prism delay.
uint32_t GateWidthToDepth(uint16_t width, const BeamProbe& probe, const BeamComponents& beam);

// Position of the echo: depth y and surface distance x in 0.1 mm from the
// instrument's echo-time word (5 x word is on the prism delay's scale).
// Runs ComputeBeamComponents on the probe first.
void ComputeFlawPosition(uint16_t& x, uint16_t& y, BeamProbe& probe, uint16_t echoWord, bool clamp,
                         BeamComponents& beam);
