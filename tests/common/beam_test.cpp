/*
 * Checks the beam helpers against fixed numbers: sine table entries, the velocity parts a probe
 * gives, gate times and widths turned into depths, flaw positions, and the angle clamp.
 */
#include <gtest/gtest.h>

#include "common/beam.h"

TEST(SinTable, TellingEntries)
{
    // The entries read as 40000 times the sine of i/2 degrees: 60 gives 20000 and 90 gives 28284.
    const struct { int i; uint16_t v; } rows[] = {
        {0, 0}, {1, 349}, {50, 16905}, {60, 20000}, {90, 28284}, {130, 36252}, {179, 39998}, {180, 40000},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SinTable[r.i], r.v) << r.i;
}

TEST(Beam, WorkedExample)
{
    // Angle 130 uses entry 130 for the sine, 3240 * 36252 / 40000 = 2936, and entry 50 for the
    // cosine, 3240 * 16905 / 40000 = 1369.
    BeamProbe probe{130, 3240, 250};
    BeamComponents beam;
    ComputeBeamComponents(probe, true, beam);
    EXPECT_EQ(beam.VelocitySin, 2936u);
    EXPECT_EQ(beam.VelocityCos, 1369u);
    EXPECT_EQ(GateTimeToDepth(500, probe, beam), 325);
    EXPECT_EQ(GateWidthToDepth(300, probe, beam), 205u);
    uint16_t x = 0, y = 0;
    ComputeFlawPosition(x, y, probe, 400, true, beam);
    EXPECT_EQ(y, 119);
    EXPECT_EQ(x, 256);
}

TEST(Beam, AngleLimits)
{
    const struct {
        uint8_t angle;
        bool clamp;
        uint8_t angleAfter;
        uint32_t sin, cos;
    } rows[] = {
        {0, true, 0, 0, 3000},
        {60, true, 60, 1500, 2598},
        {180, true, 180, 3000, 0},
        {181, true, 181, 2121, 2121},   // passes the clamp, looked up as 45 deg
        {182, true, 90, 2121, 2121},
        {200, true, 90, 2121, 2121},
        {200, false, 200, 2121, 2121},  // no clamp: outside the table, looked up as 90
        {255, false, 255, 2121, 2121},
    };
    for (const auto& r : rows) {
        BeamProbe probe{r.angle, 3000, 0};
        BeamComponents beam;
        ComputeBeamComponents(probe, r.clamp, beam);
        // The clamp writes its result back into the probe: angles from 182 up become 90.
        EXPECT_EQ(probe.ProbeAngle, r.angleAfter) << int(r.angle);
        EXPECT_EQ(beam.VelocitySin, r.sin) << int(r.angle);
        EXPECT_EQ(beam.VelocityCos, r.cos) << int(r.angle);
    }
}

TEST(Beam, StraightBeamAtNinetyDegrees)
{
    BeamProbe probe{180, 3000, 0};
    BeamComponents beam;
    ComputeBeamComponents(probe, true, beam);
    // With the cosine part at 0, the depth is 3000 * 1000 / 2000 = 1500.
    EXPECT_EQ(GateTimeToDepth(1000, probe, beam), 1500);
    EXPECT_EQ(GateWidthToDepth(1000, probe, beam), 1500u);
}

TEST(Beam, InsidePrismAndZero)
{
    BeamProbe probe{130, 3240, 250};
    BeamComponents beam;
    ComputeBeamComponents(probe, true, beam);
    // A short time gives depth 0, never a negative value.
    EXPECT_EQ(GateTimeToDepth(24, probe, beam), 0);
    EXPECT_EQ(GateWidthToDepth(0, probe, beam), 0u);
    // x and y start at 1, so the test sees them set to 0.
    uint16_t x = 1, y = 1;
    ComputeFlawPosition(x, y, probe, 49, true, beam);   // 245 < 250
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(Beam, LargeValuesDoNotOverflow)
{
    BeamProbe probe{180, 65535, 0};
    BeamComponents beam;
    ComputeBeamComponents(probe, false, beam);
    // The expected value is computed in 64 bits, since the product 4294836225 is above the int32
    // range.
    EXPECT_EQ(GateTimeToDepth(65535, probe, beam), int32_t(uint64_t(65535) * 65535 / 2000));
    EXPECT_EQ(GateWidthToDepth(65535, probe, beam), uint32_t(uint64_t(65535) * 65535 / 2000));
}
