/*
 * Turns a probe's angle and velocity into two velocity components read from a fixed-point table.
 * It then converts gate times, gate widths and echo words into depths and x/y flaw positions with
 * integer arithmetic. ComputeBeamComponents fills the BeamComponents that the depth functions
 * read, so it must run before them; ComputeFlawPosition calls it itself.
 */
#include "common/beam.h"

// Entries rise from 0 to 40000 and every use divides by 40000, so each velocity component lies
// between 0 and the probe's velocity.
const uint16_t SinTable[SinTableSize] = {
    0, 349, 698, 1047, 1396, 1745, 2093, 2442, 2790, 3138,
    3486, 3834, 4181, 4528, 4875, 5221, 5567, 5912, 6257, 6602,
    6946, 7289, 7632, 7975, 8316, 8658, 8998, 9338, 9677, 10015,
    10353, 10690, 11025, 11361, 11695, 12028, 12361, 12692, 13023, 13352,
    13681, 14008, 14335, 14660, 14984, 15307, 15629, 15950, 16269, 16588,
    16905, 17220, 17535, 17848, 18160, 18470, 18779, 19086, 19392, 19697,
    20000, 20302, 20602, 20900, 21197, 21492, 21786, 22077, 22368, 22656,
    22943, 23228, 23511, 23793, 24073, 24350, 24626, 24901, 25173, 25443,
    25712, 25978, 26242, 26505, 26765, 27024, 27280, 27534, 27786, 28036,
    28284, 28530, 28774, 29015, 29254, 29491, 29726, 29958, 30188, 30416,
    30642, 30865, 31086, 31304, 31520, 31734, 31945, 32154, 32361, 32565,
    32766, 32965, 33162, 33355, 33547, 33736, 33922, 34106, 34287, 34465,
    34641, 34814, 34985, 35153, 35318, 35480, 35640, 35797, 35952, 36103,
    36252, 36398, 36542, 36682, 36820, 36955, 37087, 37217, 37343, 37467,
    37588, 37706, 37821, 37933, 38042, 38149, 38252, 38353, 38450, 38545,
    38637, 38726, 38812, 38895, 38975, 39052, 39126, 39197, 39265, 39330,
    39392, 39451, 39508, 39561, 39611, 39658, 39702, 39743, 39781, 39816,
    39848, 39877, 39903, 39925, 39945, 39962, 39976, 39986, 39994, 39998,
    40000,
};

namespace {
constexpr uint8_t ClampAngle = 90;

// Velocity used for depths: the straight beam at 90 deg and more.
uint32_t DepthVelocity(const BeamProbe& probe, const BeamComponents& beam)
{
    return probe.ProbeAngle / 2 >= 90 ? probe.Velocity : beam.VelocityCos;
}
}   // namespace

void ComputeBeamComponents(BeamProbe& probe, bool clamp, BeamComponents& beam)
{
    // With clamp, the new angle is written back into the caller's probe. Without clamp, an index
    // past the table still falls back to ClampAngle below, but the probe keeps its own value.
    if (clamp && probe.ProbeAngle / 2 > 90)
        probe.ProbeAngle = ClampAngle;
    const int a = probe.ProbeAngle < SinTableSize ? probe.ProbeAngle : ClampAngle;
    beam.VelocitySin = uint32_t(probe.Velocity) * SinTable[a] / 40000;
    beam.VelocityCos = uint32_t(probe.Velocity) * SinTable[180 - a] / 40000;
}

int32_t GateTimeToDepth(uint16_t time, const BeamProbe& probe, const BeamComponents& beam)
{
    // Example: time 500, PrismDelay 1000, depth velocity 3000 gives d = 500 - 100 = 400 and a
    // result of 400*3000/2000 = 600. A delay past the time gives 0, never a negative depth.
    int64_t d = int64_t(time) - probe.PrismDelay / 10;
    if (d < 0)
        d = 0;
    return int32_t(d * DepthVelocity(probe, beam) / 2000);
}

uint32_t GateWidthToDepth(uint16_t width, const BeamProbe& probe, const BeamComponents& beam)
{
    return uint32_t(uint64_t(width) * DepthVelocity(probe, beam) / 2000);
}

void ComputeFlawPosition(uint16_t& x, uint16_t& y, BeamProbe& probe, uint16_t echoWord, bool clamp,
                         BeamComponents& beam)
{
    ComputeBeamComponents(probe, clamp, beam);
    // Example: echoWord 400, PrismDelay 1000, VelocityCos 3000, VelocitySin 2000 gives t = 1000, y
    // = 1000*3000/2000/10 = 150 and x = 1000*2000/20000 = 100.
    int64_t t = 5 * int64_t(echoWord) - probe.PrismDelay;
    if (t < 0)
        t = 0;
    y = uint16_t(uint64_t(t) * beam.VelocityCos / 2000 / 10);
    x = uint16_t(uint64_t(t) * beam.VelocitySin / 20000);
}
